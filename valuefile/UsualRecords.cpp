#include "valuefile/UsualRecords.h"

#include "platform/rtl/VectorChoice.h"
#include "platform/rtl/WordScan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

#if defined(__SSE2__)
constexpr std::size_t Window = 64;

/// One bit per byte of a window of 64, lowest first. Of a window read for
/// hexadecimal records, `digits` are the hexadecimal digits of either case.
struct ByteKinds {
    std::uint64_t lineFeeds = 0;
    std::uint64_t carriageReturns = 0;
    std::uint64_t digits = 0;
    std::uint64_t signs = 0; // "+" and "-"
    std::uint64_t minuses = 0;
    std::uint64_t nonBlanks = 0; // above 32
    // Read for hexadecimal records only:
    std::uint64_t prefixes = 0; // "$", "x" and "X"
    std::uint64_t exes = 0;     // "x" and "X"
    std::uint64_t zeros = 0;    // "0"
};

/// The kinds of the 16 bytes at `p + shift`, in the bits from `shift` up.
template <unsigned shift> void AddKindsOf16(const char* p, ByteKinds& kinds) noexcept {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + shift));
    // Signed compares see '0' to '9' as the bytes below ':' and above '/'.
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                                        _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
    const __m128i minus = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'));
    const __m128i sign = _mm_or_si128(minus, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('+')));
    const auto bits = [](__m128i mask) {
        return std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(mask))} << shift;
    };
    kinds.lineFeeds |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    kinds.carriageReturns |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
    kinds.digits |= bits(digit);
    kinds.signs |= bits(sign);
    kinds.minuses |= bits(minus);
    kinds.nonBlanks |= (~word_scan::BlankBits(bytes) & 0xFFFFU) << shift;
}

ByteKinds KindsOf64(const char* p) noexcept {
    ByteKinds kinds;
    AddKindsOf16<0>(p, kinds);
    AddKindsOf16<16>(p, kinds);
    AddKindsOf16<32>(p, kinds);
    AddKindsOf16<48>(p, kinds);
    return kinds;
}

/// The bits of the bytes `by` on from each of a window's, into the next
/// window's, and `by` before, into the previous window's.
std::uint64_t After(std::uint64_t bits, std::uint64_t next, unsigned by) noexcept {
    return (bits >> by) | (next << (64U - by));
}
std::uint64_t Before(std::uint64_t bits, std::uint64_t previous, unsigned by) noexcept {
    return (bits << by) | (previous >> (64U - by));
}

/// The records of one window, one bit per byte: where each begins (its
/// first digit) and ends (the byte after its last), those beginnings with a
/// "-" in front, and the bytes before the first that is not usual.
struct WindowDigits {
    std::uint64_t bounds = 0;
    std::uint64_t negatives = 0;
    std::uint64_t usual = 0;
    // Whether the last byte is a usual record's last digit, in bit 0: the
    // next window's first byte is then that record's end.
    std::uint64_t lastEnds = 0;
};

/// The windows before and after the one being read, and what the one before
/// left over.
struct Neighbours {
    const ByteKinds& previous;
    const ByteKinds& next;
    std::uint64_t endCarried;
};

/// The bits from the lowest of `unusual` on cleared: the usual bytes.
std::uint64_t UsualBefore(std::uint64_t unusual) noexcept {
    return (unusual & (0U - unusual)) - 1U;
}

/// The bounds of the window whose records begin at `firsts` and whose last
/// digits are `lasts`, the usual ones.
WindowDigits BoundsOf(std::uint64_t firsts, std::uint64_t lasts, std::uint64_t unusual,
                      std::uint64_t negatives, std::uint64_t endCarried) noexcept {
    WindowDigits digits;
    digits.usual = UsualBefore(unusual);
    // The end of a record whose last digit closes the window before is this
    // window's first byte, an LF or CR, whatever follows.
    const std::uint64_t usualLasts = lasts & digits.usual;
    digits.bounds = (firsts & digits.usual) | (usualLasts << 1U) | endCarried;
    digits.negatives = negatives;
    digits.lastEnds = usualLasts >> 63U;
    return digits;
}

/// Whether the bytes of `kinds` end a line: an LF or a CR LF follows.
std::uint64_t LineEndAfter(const ByteKinds& kinds, const ByteKinds& next) noexcept {
    return After(kinds.lineFeeds, next.lineFeeds, 1) |
           (After(kinds.carriageReturns, next.carriageReturns, 1) &
            After(kinds.lineFeeds, next.lineFeeds, 2));
}

/// The usual decimal records: blanks before them (skipped, as before every
/// later record), an optional sign, 1 to UsualRecordDigits digits whose value
/// fits in 32 bits, and an LF or a CR LF.
struct Decimal {
    /// A byte is not usual when it is above 32 and neither a digit nor a
    /// sign, a sign not followed by a digit, or a last digit not followed by
    /// an LF or a CR LF. Every byte above 32 before the first that is not
    /// usual then belongs to a run of a sign and digits that stands alone on
    /// its line.
    [[gnu::always_inline]] static WindowDigits DigitsOf(const ByteKinds& kinds,
                                                        Neighbours around) noexcept {
        const std::uint64_t digitAfter = After(kinds.digits, around.next.digits, 1);
        const std::uint64_t firsts =
            kinds.digits & ~Before(kinds.digits, around.previous.digits, 1);
        const std::uint64_t lasts = kinds.digits & ~digitAfter;
        // A sign after a byte above 32 needs no test of its own: that byte is
        // either not usual itself, or a sign or a last digit not followed as
        // they must be.
        const std::uint64_t unusual = (kinds.nonBlanks & ~(kinds.digits | kinds.signs)) |
                                      (kinds.signs & ~digitAfter) |
                                      (lasts & ~LineEndAfter(kinds, around.next));
        return BoundsOf(firsts, lasts, unusual,
                        firsts & Before(kinds.minuses, around.previous.minuses, 1),
                        around.endCarried);
    }
};

/// The usual hexadecimal records: blanks before them, an optional sign, a
/// "$", "x", "X", "0x" or "0X", 1 to UsualRecordDigits hexadecimal digits of
/// which at most eight follow the leading zeros, and an LF or a CR LF.
struct Hexadecimal {
    /// Not usual are, besides what is not in decimal records: a prefix not
    /// followed by a digit, a sign not followed by a prefix, a run of digits
    /// that does not follow a prefix (but the "0" of "0x", which must begin
    /// a run and not follow a prefix), and a last digit not followed by an LF
    /// or a CR LF (but that "0").
    [[gnu::always_inline]] static WindowDigits DigitsOf(const ByteKinds& kinds,
                                                        Neighbours around) noexcept {
        const ByteKinds& next = around.next;
        const std::uint64_t digitAfter = After(kinds.digits, next.digits, 1);
        const std::uint64_t runs = kinds.digits & ~Before(kinds.digits, around.previous.digits, 1);
        const std::uint64_t lasts = kinds.digits & ~digitAfter;
        const std::uint64_t firsts =
            kinds.digits & Before(kinds.prefixes, around.previous.prefixes, 1);
        // Of the next window's "0x" only the first bit counts.
        const std::uint64_t zeroExes = kinds.zeros & After(kinds.exes, next.exes, 1);
        const std::uint64_t nextZeroExes = next.zeros & (next.exes >> 1U);
        const std::uint64_t prefixAfter =
            After(kinds.prefixes, next.prefixes, 1) | After(zeroExes, nextZeroExes, 1);
        const std::uint64_t unusual =
            (kinds.nonBlanks & ~(kinds.digits | kinds.signs | kinds.prefixes)) |
            (kinds.prefixes & ~digitAfter) | (kinds.signs & ~prefixAfter) |
            (runs & ~(firsts | zeroExes)) | (zeroExes & ~(runs & ~firsts)) |
            (lasts & ~zeroExes & ~LineEndAfter(kinds, next));
        // The sign stands before the prefix, of one byte or two.
        const std::uint64_t minusBefore = Before(kinds.minuses, around.previous.minuses, 2) |
                                          Before(kinds.minuses, around.previous.minuses, 3);
        return BoundsOf(firsts, lasts & ~zeroExes, unusual, firsts & minusBefore,
                        around.endCarried);
    }
};

// The bounds of up to 16 windows are listed before their records are
// converted; the list has room for the stores of sixteen at a time past the
// most a chunk can list (a bound in every byte, and the beginning of a record
// carried over from the chunk before).
constexpr std::size_t ChunkWindows = 16;
constexpr std::size_t ListSize = ChunkWindows * Window + 1 + 16;
using BoundList = std::array<std::uint32_t, ListSize>;

// A record's beginning in the list has this bit set when a "-" stands in
// front of it.
constexpr std::uint32_t NegativeFlag = std::uint32_t{1} << 31U;

/// A listed record: the bytes before its end, its digits' count and sign.
struct Bounded {
    const char* end;
    std::uint32_t count;
    std::uint32_t negative; // 1 or 0
};

Bounded BoundedAt(const char* p, const std::uint32_t* bounds) noexcept {
    const std::uint32_t end = bounds[1];
    return {p + end, end - (bounds[0] & ~NegativeFlag), bounds[0] >> 31U};
}

/// The sixteen bytes before `end`.
__m128i SixteenBefore(const char* end) noexcept {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
}

/// The value of the last `count` digits of the sixteen bytes before `end`, 1
/// to 16 of them: digit values, then pairs, fours and eights joined by
/// multiplies and multiply-adds. One way for every length, so that no test
/// of the length is guessed wrong in a file of mixed lengths.
std::uint64_t SixteenDigits(const char* end, unsigned count) noexcept {
    // Sixteen zeros, then sixteen ones: read from `count` on, it keeps the
    // last `count` bytes.
    alignas(16) static constexpr std::array<unsigned char, 32> keep = {
        0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
        255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    const __m128i bytes = SixteenBefore(end);
    const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep.data() + count));
    const __m128i digits = _mm_and_si128(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), mask);
    // In each 16-bit lane the lower byte is the more significant digit.
    const __m128i pairs = _mm_add_epi16(
        _mm_mullo_epi16(_mm_and_si128(digits, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
        _mm_srli_epi16(digits, 8));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32((1 << 16) | 100));
    const __m128i eights =
        _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32((1 << 16) | 10000));
    const auto both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
    return (both & 0xFFFFFFFFU) * 100000000U + (both >> 32U);
}

/// The value of the last `count` hexadecimal digits before `end`, 1 to 8 of
/// them, with eight readable bytes before `end`: nibbles of all eight, the
/// bytes before the digits shifted out, then joined pairwise.
std::uint32_t EightHexDigits(const char* end, unsigned count) noexcept {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, end - 8, sizeof bytes);
    bytes = (bytes >> 8U * (8U - count)) << 8U * (8U - count);
    // A letter, of either case, has the bit of 64 set and its low four bits
    // nine below its value; a decimal digit has the bit clear.
    const std::uint64_t nibbles =
        (bytes & 0x0F0F0F0F0F0F0F0FU) + ((bytes >> 6U) & 0x0101010101010101U) * 9U;
    // The first digit is the most significant: swapped, it stands highest.
    std::uint64_t joined = __builtin_bswap64(nibbles);
    joined = (joined | (joined >> 4U)) & 0x00FF00FF00FF00FFU;
    joined = (joined | (joined >> 8U)) & 0x0000FFFF0000FFFFU;
    return static_cast<std::uint32_t>(joined | (joined >> 16U));
}

/// Converts the decimal record listed at `bounds` into `value`; returns
/// whether it is usual: at most UsualRecordDigits digits, in range.
bool ConvertDecimal(const char* p, const std::uint32_t* bounds, std::int32_t& value) noexcept {
    const Bounded record = BoundedAt(p, bounds);
    if (record.count > UsualRecordDigits) {
        return false;
    }
    const std::uint64_t magnitude = SixteenDigits(record.end, record.count);
    const std::uint64_t negative = record.negative;
    // Negated in 64 bits, two's complement and without a branch (a signed
    // file's signs are a coin toss), so that -2147483648 needs no case of its
    // own.
    value = static_cast<std::int32_t>((magnitude ^ (0U - negative)) + negative);
    return magnitude <= std::uint64_t{0x7FFFFFFF} + negative;
}

/// Converts the hexadecimal record listed at `bounds` into `value`; returns
/// whether it is usual: at most UsualRecordDigits digits, eight after the
/// leading zeros. Its value wraps to 32 bits, a "-" negating them.
bool ConvertHexadecimal(const char* p, const std::uint32_t* bounds, std::int32_t& value) noexcept {
    const Bounded record = BoundedAt(p, bounds);
    if (record.count > UsualRecordDigits) {
        return false;
    }
    const std::uint32_t low = EightHexDigits(record.end, std::min(record.count, 8U));
    const std::uint32_t high =
        record.count > 8 ? EightHexDigits(record.end - 8, record.count - 8) : 0U;
    value = static_cast<std::int32_t>(record.negative != 0 ? 0U - low : low);
    return high == 0;
}

/// Converts the first `count` records of the list of bounds into `into` with
/// `convert`; returns how many are usual before the first that is not.
template <bool (*convert)(const char*, const std::uint32_t*, std::int32_t&) noexcept>
std::size_t ConvertEach(const char* p, const std::uint32_t* bounds, std::size_t count,
                        std::int32_t* into) noexcept {
    std::size_t i = 0;
    while (i < count && convert(p, bounds + 2 * i, into[i])) {
        ++i;
    }
    return i;
}

/// Converts the listed records of `Notation`, as ConvertEach.
template <typename Notation>
std::size_t ConvertEachOf(const char* p, const std::uint32_t* bounds, std::size_t count,
                          std::int32_t* into) noexcept {
    if constexpr (std::is_same_v<Notation, Hexadecimal>) {
        return ConvertEach<ConvertHexadecimal>(p, bounds, count, into);
    } else {
        return ConvertEach<ConvertDecimal>(p, bounds, count, into);
    }
}

#if defined(__x86_64__)
// GCC 12 calls the undefined vectors that its own 512-bit intrinsics start
// from uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
struct Steps512 {
    VALUECHART_512 static __mmask64 Equal(__m512i bytes, char byte) noexcept {
        return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(byte));
    }

    /// Which of `bytes` lie from `first` to `first + width`, taken unsigned.
    VALUECHART_512 static __mmask64 Within(__m512i bytes, char first, char width) noexcept {
        return _mm512_cmple_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8(first)),
                                      _mm512_set1_epi8(width));
    }

    template <typename Notation> VALUECHART_512 static ByteKinds Kinds(const char* p) noexcept {
        const __m512i bytes = _mm512_loadu_si512(p);
        ByteKinds kinds;
        kinds.lineFeeds = Equal(bytes, '\n');
        kinds.carriageReturns = Equal(bytes, '\r');
        kinds.minuses = Equal(bytes, '-');
        kinds.signs = kinds.minuses | Equal(bytes, '+');
        kinds.nonBlanks = _mm512_cmpgt_epu8_mask(bytes, _mm512_set1_epi8(' '));
        if constexpr (std::is_same_v<Notation, Hexadecimal>) {
            const __m512i lower = _mm512_or_si512(bytes, _mm512_set1_epi8(0x20));
            kinds.digits = Within(bytes, '0', 9) | Within(lower, 'a', 5);
            kinds.exes = Equal(lower, 'x');
            kinds.prefixes = kinds.exes | Equal(bytes, '$');
            kinds.zeros = Equal(bytes, '0');
        } else {
            kinds.digits = Within(bytes, '0', 9);
        }
        return kinds;
    }

    /// Writes the offsets from the bytes' start of the bits of `bits`, those
    /// of the window at `at`, to `into`, with NegativeFlag for those of
    /// `flagged`; returns how many. Sixteen bits at a time: each sixteen
    /// offsets are packed to the front of a vector and all sixteen stored.
    VALUECHART_512 static std::size_t List(std::uint64_t bits, std::uint64_t flagged,
                                           std::uint32_t at, std::uint32_t* into) noexcept {
        __m512i offsets = _mm512_add_epi32(
            _mm512_set1_epi32(static_cast<int>(at)),
            _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
        std::size_t count = 0;
        for (unsigned part = 0; part < Window; part += 16) {
            const auto lanes = static_cast<__mmask16>(bits >> part);
            const __m512i marked =
                _mm512_mask_or_epi32(offsets, static_cast<__mmask16>(flagged >> part), offsets,
                                     _mm512_set1_epi32(static_cast<int>(NegativeFlag)));
            _mm512_storeu_si512(into + count, _mm512_maskz_compress_epi32(lanes, marked));
            count += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(lanes)));
            offsets = _mm512_add_epi32(offsets, _mm512_set1_epi32(16));
        }
        return count;
    }

    /// Four listed records side by side: the sixteen bytes before each end
    /// in 128 bits of their own, one bit per byte of their digits, one per
    /// record with a "-" and one per record of too many digits.
    struct Four {
        __m512i bytes;
        __mmask64 digits;
        __mmask8 negative;
        unsigned tooLong;
    };

    VALUECHART_512 static Four FourAt(const char* p, const std::uint32_t* bounds) noexcept {
        Four four{};
        four.bytes = _mm512_castsi128_si512(SixteenBefore(p + bounds[1]));
        four.bytes = _mm512_inserti32x4(four.bytes, SixteenBefore(p + bounds[3]), 1);
        four.bytes = _mm512_inserti32x4(four.bytes, SixteenBefore(p + bounds[5]), 2);
        four.bytes = _mm512_inserti32x4(four.bytes, SixteenBefore(p + bounds[7]), 3);
        // Each record's bounds as one 64-bit lane: the end above, the first
        // below.
        const __m512i pairs =
            _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bounds)));
        four.negative = static_cast<__mmask8>(
            _mm512_test_epi64_mask(pairs, _mm512_set1_epi64(NegativeFlag)) & 0xFU);
        const __m512i counts =
            _mm512_sub_epi64(_mm512_srli_epi64(pairs, 32),
                             _mm512_and_si512(pairs, _mm512_set1_epi64(~NegativeFlag)));
        four.tooLong = static_cast<unsigned>(
            _mm512_cmpgt_epu64_mask(counts, _mm512_set1_epi64(UsualRecordDigits)) & 0xFU);
        const __m512i lastBits = _mm512_and_si512(
            _mm512_srlv_epi64(_mm512_set1_epi64(0xFFFF0000), counts), _mm512_set1_epi64(0xFFFF));
        four.digits = static_cast<__mmask64>(_mm_cvtsi128_si64(_mm512_cvtepi64_epi16(lastBits)));
        return four;
    }

    /// Stores the low 32 bits of the four 64-bit `values`, each negated
    /// where `negative` says.
    VALUECHART_512 static void StoreFour(__m512i values, __mmask8 negative,
                                         std::int32_t* into) noexcept {
        const __m512i signed64 =
            _mm512_mask_sub_epi64(values, negative, _mm512_setzero_si512(), values);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(into),
                         _mm256_castsi256_si128(_mm512_cvtepi64_epi32(signed64)));
    }

    /// As ConvertDecimal for the four records listed at `bounds`; returns a
    /// bit for each that is not usual, lowest first. Stores all four values,
    /// usual or not.
    VALUECHART_512 static unsigned ConvertFourDecimal(const char* p, const std::uint32_t* bounds,
                                                      std::int32_t* into) noexcept {
        const Four four = FourAt(p, bounds);
        const __m512i digits =
            _mm512_maskz_sub_epi8(four.digits, four.bytes, _mm512_set1_epi8('0'));
        // In each pair of bytes the lower is the more significant digit.
        const __m512i twos = _mm512_maddubs_epi16(digits, _mm512_set1_epi16(0x010A));
        const __m512i fours = _mm512_madd_epi16(twos, _mm512_set1_epi32(0x00010064));
        const __m512i eights =
            _mm512_madd_epi16(_mm512_packus_epi32(fours, fours), _mm512_set1_epi32(0x00012710));
        // The higher eight digits times 1e8, and the lower: each record's
        // magnitude in the lower 64 bits of its 128, then the four together.
        const __m512i magnitudes = _mm512_maskz_compress_epi64(
            0x55, _mm512_add_epi64(_mm512_mul_epu32(eights, _mm512_set1_epi64(100000000)),
                                   _mm512_srli_epi64(eights, 32)));
        const __m512i limit =
            _mm512_mask_add_epi64(_mm512_set1_epi64(0x7FFFFFFF), four.negative,
                                  _mm512_set1_epi64(0x7FFFFFFF), _mm512_set1_epi64(1));
        const auto over = static_cast<unsigned>(_mm512_cmpgt_epu64_mask(magnitudes, limit) & 0xFU);
        StoreFour(magnitudes, four.negative, into);
        return four.tooLong | over;
    }

    /// As ConvertHexadecimal for the four records listed at `bounds`, as
    /// ConvertFourDecimal.
    VALUECHART_512 static unsigned ConvertFourHexadecimal(const char* p,
                                                          const std::uint32_t* bounds,
                                                          std::int32_t* into) noexcept {
        const Four four = FourAt(p, bounds);
        // A letter, of either case, has the bit of 64 set and its low four
        // bits nine below its value; a decimal digit has the bit clear.
        const __m512i low = _mm512_and_si512(four.bytes, _mm512_set1_epi8(0x0F));
        const __mmask64 letters = _mm512_test_epi8_mask(four.bytes, _mm512_set1_epi8(0x40));
        const __m512i nibbles = _mm512_maskz_mov_epi8(
            four.digits, _mm512_mask_add_epi8(low, letters, low, _mm512_set1_epi8(9)));
        const __m512i twos = _mm512_maddubs_epi16(nibbles, _mm512_set1_epi16(0x0110));
        const __m512i fours = _mm512_madd_epi16(twos, _mm512_set1_epi32(0x00010100));
        // Each 64 bits hold two fours of digits, the higher below: joined,
        // eight digits, the record's higher eight in the lower 64 bits of its
        // 128 and its lower eight above.
        const __m512i eights = _mm512_or_si512(
            _mm512_slli_epi64(_mm512_and_si512(fours, _mm512_set1_epi64(0xFFFF)), 16),
            _mm512_srli_epi64(fours, 32));
        const __m512i high = _mm512_maskz_compress_epi64(0x55, eights);
        const __m512i lowEights = _mm512_maskz_compress_epi64(0xAA, eights);
        const auto over = static_cast<unsigned>(
            _mm512_test_epi64_mask(high, _mm512_set1_epi64(0xFFFFFFFF)) & 0xFU);
        StoreFour(lowEights, four.negative, into);
        return four.tooLong | over;
    }

    template <typename Notation>
    VALUECHART_512 static std::size_t Convert(const char* p, const std::uint32_t* bounds,
                                              std::size_t count, std::int32_t* into) noexcept {
        constexpr bool hexadecimal = std::is_same_v<Notation, Hexadecimal>;
        std::size_t i = 0;
        for (; i + 4 <= count; i += 4) {
            const unsigned unusual = hexadecimal
                                         ? ConvertFourHexadecimal(p, bounds + 2 * i, into + i)
                                         : ConvertFourDecimal(p, bounds + 2 * i, into + i);
            if (unusual != 0) {
                return i + static_cast<std::size_t>(std::countr_zero(unusual));
            }
        }
        return i + ConvertEachOf<Notation>(p, bounds + 2 * i, count - i, into + i);
    }
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

/// Converts the records of `Notation` at the start of `bytes` into `out`, at
/// most `room` of them, by the steps of `Steps`. Fixed windows of 64 bytes,
/// each read with the ones beside it, list where the records begin and end,
/// so that no window waits for the records of the one before; a chunk of
/// windows' records is then converted at once.
template <typename Steps, typename Notation>
[[gnu::always_inline]] inline ConvertedRecords
ConvertRecords(std::string_view bytes, std::int32_t* out, std::size_t room) noexcept {
    ConvertedRecords done;
    const char* const p = bytes.data();
    // The list holds 32-bit offsets.
    const std::size_t windows =
        std::min<std::size_t>(bytes.size(), std::numeric_limits<std::int32_t>::max()) / Window;
    if (windows < 2) {
        return done;
    }
    BoundList bounds;
    std::size_t listed = 0;
    ByteKinds previous;
    ByteKinds kinds = Steps::template Kinds<Notation>(p);
    std::uint64_t endCarried = 0;
    std::size_t window = 0;
    // A chunk starts at one window and doubles, so that a run of few usual
    // records lists little more than it converts.
    for (std::size_t chunk = 1; window + 1 < windows; chunk = std::min(2 * chunk, ChunkWindows)) {
        bool stop = false;
        for (const std::size_t end = std::min(windows - 1, window + chunk); window < end && !stop;
             ++window) {
            const ByteKinds next = Steps::template Kinds<Notation>(p + (window + 1) * Window);
            const WindowDigits digits = Notation::DigitsOf(kinds, {previous, next, endCarried});
            endCarried = digits.lastEnds;
            listed +=
                Steps::List(digits.bounds, digits.negatives,
                            static_cast<std::uint32_t>(window * Window), bounds.data() + listed);
            stop = digits.usual != ~std::uint64_t{0};
            previous = kinds;
            kinds = next;
        }
        const std::size_t complete = listed / 2;
        const std::size_t converted = Steps::template Convert<Notation>(
            p, bounds.data(), std::min(complete, room - done.records), out + done.records);
        if (converted > 0) {
            done.records += converted;
            const std::uint32_t end = bounds[2 * converted - 1];
            // Past the record's LF, which stands one byte on after a CR.
            done.bytes = end + std::size_t{1} + (p[end] == '\r' ? 1U : 0U);
        }
        if (stop || converted < complete) {
            break;
        }
        // A record begun in the chunk and not ended in it is the next one's
        // first.
        if (listed % 2 != 0) {
            bounds[0] = bounds[listed - 1];
        }
        listed %= 2;
    }
    return done;
}

#if defined(__x86_64__)
template <typename Notation>
VALUECHART_512 ConvertedRecords ConvertRecords512(std::string_view bytes, std::int32_t* out,
                                                  std::size_t room) noexcept {
    return ConvertRecords<Steps512, Notation>(bytes, out, room);
}
#endif

// The plain twins: a window of 64 bytes at a time from the first record on,
// those whose line end lies in it taken, the next window starting past the
// last one's LF.

/// The lowest `count` set bits of `bits`.
std::uint64_t KeepLowest(std::uint64_t bits, std::size_t count) noexcept {
    if (count >= 64) {
        return bits;
    }
    std::uint64_t kept = 0;
    for (std::size_t i = 0; i < count && bits != 0; ++i) {
        kept |= bits & (0U - bits);
        bits &= bits - 1U;
    }
    return kept;
}

/// The bits of the 64 bytes from which on the records are not usual: a byte
/// above 32 that is neither a digit nor a sign, a sign that is not followed by
/// a digit, and a last digit that is not followed by an LF or a CR LF (at the
/// end of the 64 bytes, where that is not seen).
/// Every byte above 32 before the lowest of them then belongs to a run of a
/// sign and digits that stands alone on its line.
std::uint64_t UnusualBits(const ByteKinds& kinds) noexcept {
    const std::uint64_t lastDigits = kinds.digits & ~(kinds.digits >> 1U);
    const std::uint64_t endsLine =
        (kinds.lineFeeds >> 1U) | ((kinds.carriageReturns >> 1U) & (kinds.lineFeeds >> 2U));
    // A sign after a byte above 32 needs no test of its own: that byte is
    // either not usual itself, or a sign or a last digit not followed as
    // they must be.
    return (kinds.nonBlanks & ~(kinds.digits | kinds.signs)) |
           (kinds.signs & ~(kinds.digits >> 1U)) | (lastDigits & ~endsLine);
}

/// What one window gave.
struct WindowRecords {
    std::size_t taken = 0; // records stored
    std::size_t next = 0;  // from the window's start, past the last one's LF
    bool stop = false;     // a record this path does not take is next
};

/// Stores the records of the window at `p` whose last digits are the bits of
/// `ends`, in order, their first digits the lowest bits of `firsts`.
/// `Signed`: whether any of them has a "-" before it (in `negatives`, one bit
/// on), which only then costs the test of a sign per record.
template <bool Signed>
WindowRecords TakeRecords(const char* p, std::uint64_t firsts, std::uint64_t ends,
                          std::uint64_t negatives, std::int32_t* into) noexcept {
    WindowRecords result;
    unsigned last = 0;
    for (; ends != 0; ++result.taken) {
        const auto first = static_cast<unsigned>(std::countr_zero(firsts));
        const auto end = static_cast<unsigned>(std::countr_zero(ends));
        const std::uint64_t negative = Signed ? (negatives >> first) & 1U : 0U;
        const unsigned count = end + 1 - first;
        if (count > UsualRecordDigits) {
            result.stop = true;
            break;
        }
        const std::uint64_t magnitude = SixteenDigits(p + end + 1, count);
        if (magnitude > std::uint64_t{0x7FFFFFFF} + negative) {
            result.stop = true;
            break;
        }
        // Negated in 64 bits, two's complement and without a branch (a
        // signed file's signs are a coin toss), so that -2147483648 needs no
        // case of its own.
        into[result.taken] = static_cast<std::int32_t>((magnitude ^ (0U - negative)) + negative);
        firsts &= firsts - 1U;
        ends &= ends - 1U;
        last = end;
    }
    result.next = last;
    return result;
}

/// Converts the records of the window at `p` that end in it into `into`, at
/// most `room` of them.
WindowRecords ConvertWindow(const char* p, std::int32_t* into, std::size_t room) noexcept {
    const ByteKinds kinds = KindsOf64(p);
    const std::uint64_t unusual = UnusualBits(kinds);
    // Only the records that end before the first unusual byte are taken.
    const std::uint64_t before = unusual == 0 ? ~std::uint64_t{0} : (unusual & (0U - unusual)) - 1U;
    const std::uint64_t ends = KeepLowest(kinds.digits & ~(kinds.digits >> 1U) & before, room);
    // Before the first unusual byte, every run of digits is a record's,
    // signed by the byte before it.
    const std::uint64_t firsts = kinds.digits & ~(kinds.digits << 1U);
    const std::uint64_t negatives = kinds.minuses << 1U;
    WindowRecords result = negatives != 0 ? TakeRecords<true>(p, firsts, ends, negatives, into)
                                          : TakeRecords<false>(p, firsts, ends, 0, into);
    if (result.taken > 0) {
        // Past the last one's LF, which stands one byte on after a CR.
        result.next += 2 + ((kinds.carriageReturns >> (result.next + 1)) & 1U);
    } else {
        result.next = 0;
    }
    return result;
}

/// The bytes a hexadecimal record is read from: a sign, a two-byte prefix,
/// UsualRecordDigits digits and a CR LF fit in them.
constexpr std::size_t HexLook = 32;

/// One bit per byte of the sixteen at a hexadecimal number's digits, lowest
/// first.
struct HexBytes {
    std::uint32_t digits = 0; // of either case
    std::uint32_t zeros = 0;
};

HexBytes HexBytesAt(const char* p) noexcept {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A byte is in a range when its distance from the range's start, taken
    // unsigned, is no more than the range's width.
    const auto within = [](__m128i values, char first, char width) {
        const __m128i distance = _mm_sub_epi8(values, _mm_set1_epi8(first));
        return _mm_cmpeq_epi8(_mm_min_epu8(distance, _mm_set1_epi8(width)), distance);
    };
    const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
    const __m128i digit = _mm_or_si128(within(bytes, '0', 9), within(lower, 'a', 5));
    return {
        static_cast<std::uint32_t>(_mm_movemask_epi8(digit)),
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('0'))))};
}

/// The bytes of the prefix of a hexadecimal number at `p` ("$", "x", "X",
/// "0x", "0X"), or 0 when there is none; without a branch, for a file of
/// mixed prefixes.
unsigned HexPrefix(const char* p) noexcept {
    const bool one = p[0] == '$' || (p[0] | 0x20) == 'x';
    const bool two = p[0] == '0' && (p[1] | 0x20) == 'x';
    return one ? 1U : (two ? 2U : 0U);
}

/// Whether every test holds, found without a branch per test.
template <typename... Tests> bool AllOf(Tests... tests) noexcept {
    return ((static_cast<unsigned>(tests)) & ...) != 0;
}

/// Reads the record of `length` bytes before its LF at `p`, with HexLook
/// bytes readable from there, into `value` if it is a usual hexadecimal one;
/// returns whether it is. Its value wraps to 32 bits, a "-" negating the 32
/// bits as written. Every test is folded into one answer, so that the
/// records of a file of one kind cost one well-guessed branch each.
bool ReadHexRecord(const char* p, unsigned length, std::int32_t& value) noexcept {
    const unsigned carriageReturn = p[length - 1] == '\r' ? 1U : 0U;
    const unsigned sign = p[0] == '-' || p[0] == '+' ? 1U : 0U;
    const unsigned prefix = HexPrefix(p + sign);
    const char* const digits = p + sign + prefix;
    // Wraps far above UsualRecordDigits when the record is shorter than its
    // sign and prefix.
    const unsigned count = length - carriageReturn - sign - prefix;
    const unsigned looked = std::min(count, 16U);
    const HexBytes kinds = HexBytesAt(digits);
    const std::uint32_t all = (1U << looked) - 1U;
    const auto leadingZeros =
        static_cast<unsigned>(std::countr_zero(~kinds.zeros | (1U << looked)));
    std::uint32_t bits = EightHexDigits(digits + looked, std::clamp(looked, 1U, 8U));
    if (p[0] == '-') {
        bits = 0U - bits;
    }
    value = static_cast<std::int32_t>(bits);
    return AllOf(prefix != 0, count >= 1, count <= UsualRecordDigits, (kinds.digits & all) == all,
                 looked - leadingZeros <= 8);
}

/// Converts the records at the start of `bytes` one window at a time with
/// `convertWindow`, while `reach` bytes, what it looks at from a window's
/// start, are left.
template <std::size_t reach,
          WindowRecords (*convertWindow)(const char*, std::int32_t*, std::size_t) noexcept>
ConvertedRecords ConvertByWindows(std::string_view bytes, std::int32_t* out,
                                  std::size_t room) noexcept {
    ConvertedRecords done;
    while (bytes.size() - done.bytes >= reach && done.records < room) {
        const WindowRecords window =
            convertWindow(bytes.data() + done.bytes, out + done.records, room - done.records);
        done.records += window.taken;
        done.bytes += window.next;
        // A record cut off by the end of the window is looked at again
        // from its start, in the next one; one this path does not take
        // gives that one nothing.
        if (window.taken == 0 || window.stop) {
            break;
        }
    }
    return done;
}

/// The records of the 64-byte window at `p`, the first of them at or past
/// its first byte above 32, that are hexadecimal and end in it, at most
/// `room` of them. Their line ends come from the window's LFs, so that no
/// record waits for the one before it to be read.
WindowRecords ConvertHexWindow(const char* p, std::int32_t* into, std::size_t room) noexcept {
    std::uint64_t lineFeeds = 0;
    std::uint64_t nonBlanks = 0;
    for (unsigned at = 0; at < Window; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        lineFeeds |= word_scan::LineFeedBits(bytes) << at;
        nonBlanks |= (~word_scan::BlankBits(bytes) & 0xFFFFU) << at;
    }
    WindowRecords result;
    auto start = static_cast<unsigned>(std::countr_zero(nonBlanks));
    for (; lineFeeds != 0 && result.taken < room; lineFeeds &= lineFeeds - 1U) {
        const auto end = static_cast<unsigned>(std::countr_zero(lineFeeds));
        // The LFs of blank lines before the record.
        if (end < start) {
            continue;
        }
        if (!ReadHexRecord(p + start, end - start, into[result.taken])) {
            result.stop = true;
            break;
        }
        ++result.taken;
        result.next = end + 1;
        start =
            static_cast<unsigned>(std::countr_zero(nonBlanks & ((~std::uint64_t{0} << end) << 1U)));
    }
    return result;
}

/// The records of `Notation` at the start of `bytes`, by the twin the
/// processor and the switch choose: the listed windows, or a window at a
/// time from the first record on.
template <typename Notation>
ConvertedRecords ConvertRecordsOf(std::string_view bytes, std::int32_t* out,
                                  std::size_t room) noexcept {
#if defined(__x86_64__)
    if (vector_choice::Use512BitVectors()) {
        return ConvertRecords512<Notation>(bytes, out, room);
    }
#endif
    if constexpr (std::is_same_v<Notation, Hexadecimal>) {
        // A hexadecimal record that starts in a window is read from up to
        // HexLook bytes on.
        return ConvertByWindows<Window + HexLook, ConvertHexWindow>(bytes, out, room);
    } else {
        return ConvertByWindows<Window, ConvertWindow>(bytes, out, room);
    }
}

/// Whether a usual decimal record can begin with `byte`.
bool BeginsDecimalRecord(char byte) noexcept {
    return (byte >= '0' && byte <= '9') || byte == '-' || byte == '+';
}
#endif

} // namespace

ConvertedRecords ConvertUsualRecords(std::string_view bytes, std::int32_t* out,
                                     std::size_t room) noexcept {
    ConvertedRecords done;
#if defined(__SSE2__)
    if constexpr (std::endian::native == std::endian::little) {
        // Each run of one notation goes to its own path; the next run starts
        // past the blanks after the last record of this one. The blanks
        // before the first are the caller's to skip.
        std::size_t start = 0;
        while (start < bytes.size() && static_cast<unsigned char>(bytes[start]) > ' ' &&
               done.records < room) {
            const std::string_view rest = bytes.substr(start);
            ConvertedRecords run;
            if (BeginsDecimalRecord(rest.front())) {
                run = ConvertRecordsOf<Decimal>(rest, out + done.records, room - done.records);
            }
            if (run.records == 0) {
                run = ConvertRecordsOf<Hexadecimal>(rest, out + done.records, room - done.records);
            }
            if (run.records == 0) {
                break;
            }
            done.records += run.records;
            done.bytes = start + run.bytes;
            start = done.bytes;
            while (start < bytes.size() && static_cast<unsigned char>(bytes[start]) <= ' ') {
                ++start;
            }
        }
    }
#endif
    return done;
}
