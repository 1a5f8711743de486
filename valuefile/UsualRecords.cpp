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

/// The value of eight digit values 0 to 9, one per byte, the first byte (the
/// lowest) the most significant.
constexpr std::uint64_t EightDigits(std::uint64_t digits) noexcept {
    digits = (digits * 10U + (digits >> 8U)) & 0x00FF00FF00FF00FFU;
    digits = (digits * 100U + (digits >> 16U)) & 0x0000FFFF0000FFFFU;
    return (digits * 10000U + (digits >> 32U)) & 0xFFFFFFFFU;
}

/// The digit values of the eight bytes at `p`.
std::uint64_t DigitsAt(const char* p) noexcept {
    return word_scan::LoadWord(p) - word_scan::Ones * std::uint64_t{'0'};
}

/// The value of the `count` digits at `p`, 1 to 16 of them.
std::uint64_t DigitsValue(const char* p, std::size_t count) noexcept {
    // Shifted up, the digits are the last `count` of eight, after zeros.
    if (count <= 8) {
        return EightDigits(DigitsAt(p) << (8U * (8U - count)));
    }
    constexpr std::array<std::uint64_t, 9> powers = {
        1U, 10U, 100U, 1000U, 10000U, 100000U, 1000000U, 10000000U, 100000000U};
    const std::size_t low = count - 8;
    return EightDigits(DigitsAt(p)) * powers[low] +
           EightDigits(DigitsAt(p + 8) << (8U * (8U - low)));
}

#if defined(__SSE2__)
/// One bit per byte of the 64 at `p`, lowest first.
struct ByteKinds {
    std::uint64_t lineFeeds = 0;
    std::uint64_t carriageReturns = 0;
    std::uint64_t digits = 0;
    std::uint64_t signs = 0;
    std::uint64_t nonBlanks = 0; // above 32
};

/// The kinds of the 16 bytes at `p + shift`, in the bits from `shift` up.
template <unsigned shift> void AddKindsOf16(const char* p, ByteKinds& kinds) noexcept {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + shift));
    // Signed compares see '0' to '9' as the bytes below ':' and above '/'.
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                                        _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
    const __m128i sign = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('+')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-')));
    const auto bits = [](__m128i mask) {
        return std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(mask))} << shift;
    };
    kinds.lineFeeds |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    kinds.carriageReturns |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
    kinds.digits |= bits(digit);
    kinds.signs |= bits(sign);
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
/// above 32 that is neither a digit nor a sign, a sign that does not begin a
/// record or is not followed by a digit, and a last digit that is not followed
/// by an LF or a CR LF (at the end of the 64 bytes, where that is not seen).
/// Every byte above 32 before the lowest of them then belongs to a run of a
/// sign and digits that stands alone on its line.
std::uint64_t UnusualBits(const ByteKinds& kinds) noexcept {
    const std::uint64_t lastDigits = kinds.digits & ~(kinds.digits >> 1U);
    const std::uint64_t endsLine =
        (kinds.lineFeeds >> 1U) | ((kinds.carriageReturns >> 1U) & (kinds.lineFeeds >> 2U));
    return (kinds.nonBlanks & ~(kinds.digits | kinds.signs)) |
           (kinds.signs & ((kinds.nonBlanks << 1U) | ~(kinds.digits >> 1U))) |
           (lastDigits & ~endsLine);
}
#endif

} // namespace

ConvertedRecords ConvertUsualRecords(std::string_view bytes, std::int32_t* out,
                                     std::size_t room) noexcept {
    ConvertedRecords done;
#if defined(__SSE2__)
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::size_t chunk = 64;
        while (bytes.size() - done.bytes >= chunk && done.records < room) {
            const char* const p = bytes.data() + done.bytes;
            const ByteKinds kinds = KindsOf64(p);
            const std::uint64_t unusual = UnusualBits(kinds);
            // Only the records that end before the first unusual byte are
            // taken; each is a run of bytes above 32, a sign and digits.
            const std::uint64_t before =
                unusual == 0 ? ~std::uint64_t{0} : (unusual & (0U - unusual)) - 1U;
            std::uint64_t starts = kinds.nonBlanks & ~(kinds.nonBlanks << 1U);
            std::uint64_t ends = kinds.digits & ~(kinds.digits >> 1U) & before;
            std::size_t next = 0;
            while (ends != 0 && done.records < room) {
                const auto start = static_cast<std::size_t>(std::countr_zero(starts));
                const auto last = static_cast<std::size_t>(std::countr_zero(ends));
                const bool negative = p[start] == '-';
                const std::size_t first = start + ((kinds.signs >> start) & 1U);
                const std::size_t count = last + 1 - first;
                if (count > UsualRecordDigits) {
                    break;
                }
                const std::uint64_t magnitude = DigitsValue(p + first, count);
                if (magnitude > std::uint64_t{0x7FFFFFFF} + (negative ? 1U : 0U)) {
                    break;
                }
                // The sign applies in 64 bits, so that -2147483648 needs no
                // special case.
                const auto value = static_cast<std::int64_t>(magnitude);
                out[done.records++] = static_cast<std::int32_t>(negative ? -value : value);
                // Past the LF, which stands one byte on after a CR.
                next = last + 2 + ((kinds.carriageReturns >> (last + 1)) & 1U);
                starts &= starts - 1U;
                ends &= ends - 1U;
            }
            done.bytes += next;
            // A record cut off by the end of the 64 bytes is looked at again
            // from its start; one that is not usual stops the next round at
            // once.
            if (next == 0 || ends != 0) {
                break;
            }
        }
    }
#endif
    return done;
}
