#include "valuefile/ReadValueFile.h"

#include "platform/rtl/StrToInt.h"
#include "platform/rtl/TextFile.h"
#include "platform/rtl/WordScan.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <sys/mman.h>
#include <vector>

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
        const std::uint64_t digits =
            word_scan::LoadWord(rest.data()) - word_scan::Ones * std::uint64_t{'0'};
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
        std::size_t next = 0;
        if (rest[count] == '\n') {
            next = count + 1;
        } else if (rest[count] == '\r' && count + 1 < rest.size() && rest[count + 1] == '\n') {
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

/// A list of `count` zeros. A large one is backed by huge pages where the
/// system offers them on request: its first touch then costs a fifth.
std::vector<std::int32_t> ZeroList(std::size_t count) {
    std::vector<std::int32_t> values;
    values.reserve(count);
    constexpr std::size_t hugePage = std::size_t{2} << 20U;
    const std::size_t bytes = count * sizeof(std::int32_t);
    auto* const begin = reinterpret_cast<char*>(values.data());
    const auto address = reinterpret_cast<std::uintptr_t>(begin);
    const std::size_t skipped = (hugePage - address % hugePage) % hugePage;
    if (bytes >= skipped + hugePage) {
        // Only advice: when it is refused the list works the same.
        ::madvise(begin + skipped, (bytes - skipped) / hugePage * hugePage, MADV_HUGEPAGE);
    }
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
        for (std::int32_t& value : values) {
            if (!TakeShortRecord(file, value)) {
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
