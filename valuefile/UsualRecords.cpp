#include "valuefile/UsualRecords.h"

#include "platform/rtl/WordScan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
/// Whether a usual record can begin with `byte`.
bool BeginsUsualRecord(char byte) noexcept {
    return (byte >= '0' && byte <= '9') || byte == '-' || byte == '+';
}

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

// The records are read 64 bytes at a time; those whose line end lies in the
// 64 bytes are taken, and the next 64 start past the last one's LF.
constexpr std::size_t Window = 64;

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
        const std::uint64_t magnitude = SixteenDigits(p + end - 15, count);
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
                run = ConvertByWindows<Window, ConvertWindow>(rest, out + done.records,
                                                              room - done.records);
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
