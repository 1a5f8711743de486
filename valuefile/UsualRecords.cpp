#include "valuefile/UsualRecords.h"

#include "platform/rtl/WordScan.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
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
#endif

} // namespace

ConvertedRecords ConvertUsualRecords(std::string_view bytes, std::int32_t* out,
                                     std::size_t room) noexcept {
    ConvertedRecords done;
#if defined(__SSE2__)
    if constexpr (std::endian::native == std::endian::little) {
        // What no usual record begins with costs no look at 64 bytes: a
        // file of other records goes to the general path at once.
        if (bytes.empty() || !BeginsUsualRecord(bytes.front())) {
            return done;
        }
        while (bytes.size() - done.bytes >= Window && done.records < room) {
            const WindowRecords window =
                ConvertWindow(bytes.data() + done.bytes, out + done.records, room - done.records);
            done.records += window.taken;
            done.bytes += window.next;
            // A record cut off by the end of the window is looked at again
            // from its start, in the next one; one this path does not take
            // gives that one nothing.
            if (window.taken == 0 || window.stop) {
                break;
            }
        }
    }
#endif
    return done;
}
