#include "valuefile/ReadValueFile.h"

#include "platform/rtl/AvailableMemory.h"
#include "platform/rtl/HugePages.h"
#include "platform/rtl/StrToInt.h"
#include "platform/rtl/TextFile.h"
#include "platform/rtl/WordScan.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

/// The value of eight digit values 0 to 9, one per byte, the first byte (the
/// lowest) the most significant.
constexpr std::uint32_t EightDigits(std::uint64_t digits) noexcept {
    digits = (digits * 10U + (digits >> 8U)) & 0x00FF00FF00FF00FFU;
    digits = (digits * 100U + (digits >> 16U)) & 0x0000FFFF0000FFFFU;
    return static_cast<std::uint32_t>(digits * 10000U + (digits >> 32U));
}

/// Converts the usual record on its own: one to seven plain digits followed by
/// an LF or a CR LF, all within the current block. Stores the value, moves past
/// the line end and returns true; returns false, having read nothing, for
/// anything else, which the general path then reads by the full rules.
bool TakeShortRecord(TextFile& file, std::int32_t& value) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        const std::string_view rest = file.Buffered();
        if (rest.size() < 2) {
            return false;
        }
        const std::uint64_t word = word_scan::LoadWord(rest.data());
        const std::uint64_t digits = word - word_scan::Ones * std::uint64_t{'0'};
        // A byte is not a digit when its value less '0' is 10 or more; a
        // borrow or carry only ever spoils the bytes above the first of them.
        const std::uint64_t notDigits =
            ((digits + word_scan::Ones * std::uint64_t{0x76}) | digits) & word_scan::HighBits;
        if (notDigits == 0) {
            return false;
        }
        const auto count = static_cast<std::size_t>(std::countr_zero(notDigits) / 8);
        if (count == 0 || count >= rest.size()) {
            return false;
        }
        // The line end is read from the word already loaded: a second load
        // here would wait for the first, record after record.
        const auto byteAt = [word](std::size_t i) {
            return (word >> (8U * i)) & 0xFFU;
        };
        std::size_t next = 0;
        if (byteAt(count) == '\n') {
            next = count + 1;
        } else if (byteAt(count) == '\r' && count + 1 < std::min<std::size_t>(rest.size(), 8) &&
                   byteAt(count + 1) == '\n') {
            next = count + 2;
        } else {
            return false;
        }
        // Shifted up, the digits are the last `count` of eight, after zeros.
        value = static_cast<std::int32_t>(EightDigits(digits << (64U - 8U * count)));
        file.Skip(next);
        return true;
    } else {
        return false;
    }
}

#if defined(__SSE2__)
/// One bit per byte of the 64 at `p`, lowest first: the LFs, the CRs and the
/// digits.
struct ByteKinds {
    std::uint64_t lineFeeds = 0;
    std::uint64_t carriageReturns = 0;
    std::uint64_t digits = 0;
};

/// The kinds of the 16 bytes at `p`, in the bits from `shift` up.
template <unsigned shift> void AddKindsOf16(const char* p, ByteKinds& kinds) noexcept {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + shift));
    // Signed compares see '0' to '9' as the bytes below ':' and above '/'.
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                                        _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
    const auto bits = [](__m128i mask) {
        return std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(mask))} << shift;
    };
    kinds.lineFeeds |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    kinds.carriageReturns |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
    kinds.digits |= bits(digit);
}

ByteKinds KindsOf64(const char* p) noexcept {
    ByteKinds kinds;
    AddKindsOf16<0>(p, kinds);
    AddKindsOf16<16>(p, kinds);
    AddKindsOf16<32>(p, kinds);
    AddKindsOf16<48>(p, kinds);
    return kinds;
}
#endif

/// What ConvertUsualRecords did: records stored and bytes used.
struct Converted {
    std::size_t records = 0;
    std::size_t bytes = 0;
};

/// Converts the usual records at the start of `bytes` into `out`, at most
/// `room` of them: one to eight plain digits and an LF or CR LF each, the next
/// one starting right after. The line ends of 64 bytes at a time are found
/// together, so no record waits for the one before it. Stops before the
/// first record of any other kind, and before one that is not whole within
/// the 64 bytes looked at; the general path reads that one. `bytes` must be
/// followed by WordScanPadding readable bytes.
Converted ConvertUsualRecords(std::string_view bytes, std::int32_t* out,
                              std::size_t room) noexcept {
    Converted done;
#if defined(__SSE2__)
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::size_t chunk = 64;
        while (bytes.size() - done.bytes >= chunk && done.records < room) {
            const char* const p = bytes.data() + done.bytes;
            const ByteKinds kinds = KindsOf64(p);
            // Anything but digits and line ends, a CR not followed by its LF, an
            // LF not followed by a digit (a blank line or leading blanks) or a
            // first byte that is not a digit ends the usual records.
            const std::uint64_t unusual =
                ~(kinds.digits | kinds.lineFeeds | kinds.carriageReturns) |
                (kinds.carriageReturns & ~(kinds.lineFeeds >> 1U)) |
                ((kinds.lineFeeds << 1U) & ~kinds.digits) | (~kinds.digits & 1U);
            const auto firstUnusual = static_cast<unsigned>(std::countr_zero(unusual));
            std::uint64_t ends = firstUnusual == chunk
                                     ? kinds.lineFeeds
                                     : kinds.lineFeeds & ((std::uint64_t{1} << firstUnusual) - 1U);
            std::size_t start = 0;
            while (ends != 0 && done.records < room) {
                // Never 0: the first byte is a digit.
                const auto end = static_cast<std::size_t>(std::countr_zero(ends));
                const std::size_t length =
                    end - start - ((kinds.carriageReturns >> (end - 1U)) & 1U);
                if (length == 0 || length > 8) {
                    done.bytes += start;
                    return done;
                }
                const std::uint64_t digits =
                    word_scan::LoadWord(p + start) - word_scan::Ones * std::uint64_t{'0'};
                out[done.records++] =
                    static_cast<std::int32_t>(EightDigits(digits << (64U - 8U * length)));
                start = end + 1;
                ends &= ends - 1U;
            }
            done.bytes += start;
            if (start == 0 || firstUnusual != chunk) {
                return done;
            }
        }
    }
#endif
    return done;
}

/// A list of `count` zeros, a large one backed by huge pages where the
/// system offers them on request: its first touch then costs a fifth.
std::vector<std::int32_t> ZeroList(std::size_t count) {
    RequireAvailableMemory(count * sizeof(std::int32_t));
    std::vector<std::int32_t> values;
    values.reserve(count);
    AdviseHugePages(values.data(), count * sizeof(std::int32_t));
    values.resize(count);
    return values;
}

} // namespace

std::size_t CountValueRecords() {
    TextFile file("output.csv");
    std::size_t count = 0;
    if (file.Open()) {
        // The first record is the first line, whatever it holds; every later
        // one is a line holding a byte above 32.
        file.SkipLine();
        count = 1 + file.SkipRecords();
        file.Close();
    }
    return count;
}

std::vector<std::int32_t> ReadValueFile() {
    const std::size_t count = CountValueRecords();
    TextFile file("output.csv");

    std::vector<std::int32_t> values = ZeroList(count);
    if (file.Open()) {
        // Bounded by the count, not by the data: a file that grew since the
        // first pass has records the list has no room for.
        for (std::size_t k = 0; k < count; ++k) {
            const Converted run =
                ConvertUsualRecords(file.Buffered(), values.data() + k, count - k);
            if (run.records > 0) {
                file.Skip(run.bytes);
                k += run.records - 1;
            } else if (std::int32_t& value = values[k]; !TakeShortRecord(file, value)) {
                const std::optional<std::int32_t> converted = TryStrToInt(file.ReadLine());
                if (!converted) {
                    // The text moves into the message: a record of any size
                    // is then held once.
                    throw EConvertError(InvalidIntegerMessage(file.TakeLine()));
                }
                value = *converted;
            }
            if (file.SeekEof()) {
                break;
            }
        }
        file.Close();
    }
    return values;
}
