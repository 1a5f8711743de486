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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
// The twins for 512-bit vectors: AVX-512 F and BW, with the bit counts that
// every processor with them has.
#define VALUECHART_512 [[gnu::target("avx512f,avx512bw,popcnt,bmi")]]
#endif

namespace {

#if defined(__SSE2__)
/// Whether a usual record can begin with `byte`.
bool BeginsUsualRecord(char byte) noexcept {
    return (byte >= '0' && byte <= '9') || byte == '-' || byte == '+';
}

/// The value of the last `count` digits of the sixteen bytes at `p`, 1 to 16
/// of them: digit values, then pairs, fours and eights joined by multiplies
/// and multiply-adds. One way for every length, so that no test of the length
/// is guessed wrong in a file of mixed lengths.
std::uint64_t SixteenDigits(const char* p, unsigned count) noexcept {
    // Sixteen zeros, then sixteen ones: read from `count` on, it keeps the
    // last `count` bytes.
    alignas(16) static constexpr std::array<unsigned char, 32> keep = {
        0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
        255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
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

/// One bit per byte of the 64 at `p`, lowest first.
struct ByteKinds {
    std::uint64_t lineFeeds = 0;
    std::uint64_t carriageReturns = 0;
    std::uint64_t digits = 0;
    std::uint64_t signs = 0; // "+" and "-"
    std::uint64_t minuses = 0;
    std::uint64_t nonBlanks = 0; // above 32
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

constexpr std::size_t Window = 64;

/// What the next window needs of a window's last byte, in bit 0: whether it
/// is a digit, a "-", and a usual record's last digit.
struct WindowTop {
    std::uint64_t digit = 0;
    std::uint64_t minus = 0;
    std::uint64_t last = 0;
};

/// The decimal records of one window, one bit per byte: where each begins
/// (its first digit) and ends (the byte after its last), those beginnings
/// with a "-" before them, and the bytes before the first that is not usual.
struct WindowDigits {
    std::uint64_t bounds = 0;
    std::uint64_t negatives = 0;
    std::uint64_t usual = 0;
    WindowTop top;
};

/// What the window of `kinds` holds, with `next` the kinds of the 64 bytes
/// after it and `top` what the window before it left. A byte is not usual
/// when it is above 32 and neither a digit nor a sign, a sign not followed by
/// a digit, or a last digit not followed by an LF or a CR LF. Every byte above
/// 32 before the first that is not usual then belongs to a run of a sign and
/// digits that stands alone on its line.
[[gnu::always_inline]] inline WindowDigits DigitsOf(const ByteKinds& kinds, const ByteKinds& next,
                                                    WindowTop top) noexcept {
    // The bits of the bytes `by` on, into the next window.
    const auto after = [](std::uint64_t bits, std::uint64_t nextBits, unsigned by) {
        return (bits >> by) | (nextBits << (64U - by));
    };
    const std::uint64_t digitAfter = after(kinds.digits, next.digits, 1);
    const std::uint64_t lineEndAfter =
        after(kinds.lineFeeds, next.lineFeeds, 1) |
        (after(kinds.carriageReturns, next.carriageReturns, 1) &
         after(kinds.lineFeeds, next.lineFeeds, 2));
    const std::uint64_t firsts = kinds.digits & ~((kinds.digits << 1U) | top.digit);
    const std::uint64_t lasts = kinds.digits & ~digitAfter;
    // A sign after a byte above 32 needs no test of its own: that byte is
    // either not usual itself, or a sign or a last digit not followed as
    // they must be.
    const std::uint64_t unusual = (kinds.nonBlanks & ~(kinds.digits | kinds.signs)) |
                                  (kinds.signs & ~digitAfter) | (lasts & ~lineEndAfter);
    WindowDigits digits;
    digits.usual = (unusual & (0U - unusual)) - 1U;
    // The end of a record whose last digit closes the window before is this
    // window's first byte, an LF or CR, whatever follows.
    const std::uint64_t usualLasts = lasts & digits.usual;
    digits.bounds = (firsts & digits.usual) | (usualLasts << 1U) | top.last;
    digits.negatives = firsts & ((kinds.minuses << 1U) | top.minus);
    digits.top = {kinds.digits >> 63U, kinds.minuses >> 63U, usualLasts >> 63U};
    return digits;
}

// The bounds of up to 16 windows are listed before their records are
// converted; the list has room for the stores of sixteen at a time past the
// most a chunk can list (a digit in every other byte, and the beginning of a
// record carried over from the chunk before).
constexpr std::size_t ChunkWindows = 16;
constexpr std::size_t ListSize = ChunkWindows * Window + 1 + 16;
using BoundList = std::array<std::uint32_t, ListSize>;

// A record's beginning in the list has this bit set when a "-" stands before
// its first digit.
constexpr std::uint32_t NegativeFlag = std::uint32_t{1} << 31U;

/// Writes the offsets from the bytes' start of the bits of `bits`, those of
/// the window at `at`, to `into`, with NegativeFlag for those of `flagged`;
/// returns how many.
std::size_t ListBits(std::uint64_t bits, std::uint64_t flagged, std::uint32_t at,
                     std::uint32_t* into) noexcept {
    std::size_t count = 0;
    for (; bits != 0; bits &= bits - 1U) {
        const auto bit = static_cast<unsigned>(std::countr_zero(bits));
        into[count++] = (at + bit) | (((flagged >> bit) & 1U) != 0 ? NegativeFlag : 0U);
    }
    return count;
}

/// Converts the record of the bounds `first` (as listed) and `end` into
/// `value`; returns whether it is usual: at most UsualRecordDigits digits,
/// in range.
bool ConvertBounded(const char* p, std::uint32_t first, std::uint32_t end,
                    std::int32_t& value) noexcept {
    const std::uint64_t negative = first >> 31U;
    const std::uint32_t count = end - (first & ~NegativeFlag);
    if (count > UsualRecordDigits) {
        return false;
    }
    const std::uint64_t magnitude = SixteenDigits(p + end - 16, count);
    // Negated in 64 bits, two's complement and without a branch (a signed
    // file's signs are a coin toss), so that -2147483648 needs no case of its
    // own.
    value = static_cast<std::int32_t>((magnitude ^ (0U - negative)) + negative);
    return magnitude <= std::uint64_t{0x7FFFFFFF} + negative;
}

/// The steps of the decimal path that have a twin for 512-bit vectors, each
/// for every x86-64 processor.
struct PlainSteps {
    static ByteKinds Kinds(const char* p) noexcept { return KindsOf64(p); }

    static std::size_t List(std::uint64_t bits, std::uint64_t flagged, std::uint32_t at,
                            std::uint32_t* into) noexcept {
        return ListBits(bits, flagged, at, into);
    }

    /// Converts the first `count` records of the list of bounds into `into`;
    /// returns how many are usual before the first that is not.
    static std::size_t Convert(const char* p, const std::uint32_t* bounds, std::size_t count,
                               std::int32_t* into) noexcept {
        std::size_t i = 0;
        while (i < count && ConvertBounded(p, bounds[2 * i], bounds[2 * i + 1], into[i])) {
            ++i;
        }
        return i;
    }
};

#if defined(__x86_64__)
// GCC 12 calls the undefined vectors that its own 512-bit intrinsics start
// from uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
struct Steps512 {
    VALUECHART_512 static ByteKinds Kinds(const char* p) noexcept {
        const __m512i bytes = _mm512_loadu_si512(p);
        ByteKinds kinds;
        kinds.lineFeeds = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n'));
        kinds.carriageReturns = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r'));
        kinds.digits = _mm512_cmple_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8('0')),
                                              _mm512_set1_epi8(9));
        kinds.minuses = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('-'));
        kinds.signs = kinds.minuses | _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('+'));
        kinds.nonBlanks = _mm512_cmpgt_epu8_mask(bytes, _mm512_set1_epi8(' '));
        return kinds;
    }

    /// As ListBits, sixteen bits at a time: each sixteen offsets are packed
    /// to the front of a vector and all sixteen stored.
    VALUECHART_512 static std::size_t List(std::uint64_t bits, std::uint64_t flagged,
                                           std::uint32_t at, std::uint32_t* into) noexcept {
        __m512i offsets = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(at)),
                                           _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                                             11, 12, 13, 14, 15));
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

    /// As ConvertBounded for the four records of the eight bounds at
    /// `bounds`, the sixteen bytes before each end in 128 bits of their own;
    /// returns a bit for each that is not usual, lowest first. Stores all four
    /// values, usual or not.
    VALUECHART_512 static unsigned ConvertFour(const char* p, const std::uint32_t* bounds,
                                               std::int32_t* into) noexcept {
        const auto sixteen = [p](std::uint32_t end) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + end - 16));
        };
        __m512i bytes = _mm512_castsi128_si512(sixteen(bounds[1]));
        bytes = _mm512_inserti32x4(bytes, sixteen(bounds[3]), 1);
        bytes = _mm512_inserti32x4(bytes, sixteen(bounds[5]), 2);
        bytes = _mm512_inserti32x4(bytes, sixteen(bounds[7]), 3);
        // Each record's bounds as one 64-bit lane: the end above, the first below.
        const __m512i pairs = _mm512_castsi256_si512(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bounds)));
        const auto negative = static_cast<__mmask8>(
            _mm512_test_epi64_mask(pairs, _mm512_set1_epi64(NegativeFlag)) & 0xFU);
        const __m512i counts = _mm512_sub_epi64(
            _mm512_srli_epi64(pairs, 32), _mm512_and_si512(pairs, _mm512_set1_epi64(~NegativeFlag)));
        const auto tooLong = static_cast<unsigned>(
            _mm512_cmpgt_epu64_mask(counts, _mm512_set1_epi64(UsualRecordDigits)) & 0xFU);
        // The last `count` bits of each record's sixteen, packed into one
        // 64-bit mask.
        const __m512i lastBits = _mm512_and_si512(
            _mm512_srlv_epi64(_mm512_set1_epi64(0xFFFF0000), counts), _mm512_set1_epi64(0xFFFF));
        const auto kept =
            static_cast<__mmask64>(_mm_cvtsi128_si64(_mm512_cvtepi64_epi16(lastBits)));
        const __m512i digits = _mm512_maskz_sub_epi8(kept, bytes, _mm512_set1_epi8('0'));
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
        const __m512i limit = _mm512_mask_add_epi64(_mm512_set1_epi64(0x7FFFFFFF), negative,
                                                    _mm512_set1_epi64(0x7FFFFFFF),
                                                    _mm512_set1_epi64(1));
        const auto over =
            static_cast<unsigned>(_mm512_cmpgt_epu64_mask(magnitudes, limit) & 0xFU);
        const __m512i values =
            _mm512_mask_sub_epi64(magnitudes, negative, _mm512_setzero_si512(), magnitudes);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(into),
                         _mm256_castsi256_si128(_mm512_cvtepi64_epi32(values)));
        return tooLong | over;
    }

    VALUECHART_512 static std::size_t Convert(const char* p, const std::uint32_t* bounds,
                                              std::size_t count, std::int32_t* into) noexcept {
        std::size_t i = 0;
        for (; i + 4 <= count; i += 4) {
            if (const unsigned unusual = ConvertFour(p, bounds + 2 * i, into + i); unusual != 0) {
                return i + static_cast<std::size_t>(std::countr_zero(unusual));
            }
        }
        while (i < count && ConvertBounded(p, bounds[2 * i], bounds[2 * i + 1], into[i])) {
            ++i;
        }
        return i;
    }
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

/// Converts the decimal records at the start of `bytes` into `out`, at most
/// `room` of them, by the twins of `Steps`. Fixed windows of 64 bytes, each
/// read with the one after it, list where the records begin and end, so that
/// no window waits for the records of the one before; a chunk of windows'
/// records are then converted at once.
template <typename Steps>
[[gnu::always_inline]] inline ConvertedRecords
ConvertDecimalRecords(std::string_view bytes, std::int32_t* out, std::size_t room) noexcept {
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
    WindowTop top;
    ByteKinds next = Steps::Kinds(p);
    std::size_t window = 0;
    // A chunk starts at one window and doubles, so that a run of few usual
    // records lists little more than it converts.
    for (std::size_t chunk = 1; window + 1 < windows; chunk = std::min(2 * chunk, ChunkWindows)) {
        bool stop = false;
        for (const std::size_t end = std::min(windows - 1, window + chunk); window < end && !stop;
             ++window) {
            const ByteKinds kinds = next;
            next = Steps::Kinds(p + (window + 1) * Window);
            const WindowDigits digits = DigitsOf(kinds, next, top);
            top = digits.top;
            listed += Steps::List(digits.bounds, digits.negatives,
                                  static_cast<std::uint32_t>(window * Window),
                                  bounds.data() + listed);
            stop = digits.usual != ~std::uint64_t{0};
        }
        const std::size_t complete = listed / 2;
        const std::size_t converted = Steps::Convert(p, bounds.data(),
                                                     std::min(complete, room - done.records),
                                                     out + done.records);
        if (converted > 0) {
            done.records += converted;
            const std::uint32_t end = bounds[2 * converted - 1];
            // Past the record's LF, which stands one byte on after a CR.
            done.bytes = end + std::size_t{1} + (p[end] == '\r' ? 1U : 0U);
        }
        if (stop || converted < complete) {
            break;
        }
        // A record begun in the chunk and not ended in it is the next one's first.
        if (listed % 2 != 0) {
            bounds[0] = bounds[listed - 1];
        }
        listed %= 2;
    }
    return done;
}

#if defined(__x86_64__)
VALUECHART_512 ConvertedRecords ConvertDecimalRecords512(std::string_view bytes,
                                                          std::int32_t* out,
                                                          std::size_t room) noexcept {
    return ConvertDecimalRecords<Steps512>(bytes, out, room);
}
#endif

/// ConvertDecimalRecords by the twins the processor and the switch choose.
ConvertedRecords ConvertDecimal(std::string_view bytes, std::int32_t* out,
                                std::size_t room) noexcept {
#if defined(__x86_64__)
    if (vector_choice::Use512BitVectors()) {
        return ConvertDecimalRecords512(bytes, out, room);
    }
#endif
    return ConvertDecimalRecords<PlainSteps>(bytes, out, room);
}

/// What one window of hexadecimal records gave.
struct WindowRecords {
    std::size_t taken = 0; // records stored
    std::size_t next = 0;  // from the window's start, past the last one's LF
    bool stop = false;     // a record this path does not take is next
};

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
            // What no decimal record begins with costs no look at 64 bytes.
            ConvertedRecords run;
            if (BeginsUsualRecord(rest.front())) {
                run = ConvertDecimal(rest, out + done.records, room - done.records);
            }
            // A hexadecimal record that starts in a window is read from up to
            // HexLook bytes on.
            if (run.records == 0) {
                run = ConvertByWindows<Window + HexLook, ConvertHexWindow>(rest, out + done.records,
                                                                           room - done.records);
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
