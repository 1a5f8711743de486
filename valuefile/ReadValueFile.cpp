#include "valuefile/ReadValueFile.h"

#include "platform/rtl/AvailableMemory.h"
#include "platform/rtl/HugePages.h"
#include "platform/rtl/StrToInt.h"
#include "platform/rtl/TextFile.h"
#include "valuefile/UsualRecords.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

static_assert(TextFile::BufferFrontPadding >= UsualRecordDigits,
              "the fast path reads the sixteen bytes up to a record's last digit");

namespace {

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

/// Converts the current record by the full rules and moves past its line.
std::int32_t ConvertRecord(TextFile& file) {
    const std::optional<std::int32_t> converted = TryStrToInt(file.ReadLine());
    if (!converted) {
        // The text moves into the message: a record of any size is then held
        // once.
        throw EConvertError(InvalidIntegerMessage(file.TakeLine()));
    }
    return *converted;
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
        // The first record keeps the blanks before it, which the fast path
        // would skip: it always takes the general path. The records are
        // bounded by the count, not by the data: a file that grew since the
        // first pass has records the list has no room for.
        if (count > 0) {
            values[0] = ConvertRecord(file);
        }
        for (std::size_t k = 1; k < count && !file.SeekEof();) {
            const ConvertedRecords run =
                ConvertUsualRecords(file.Buffered(), values.data() + k, count - k);
            if (run.records > 0) {
                file.Skip(run.bytes);
                k += run.records;
            } else {
                values[k++] = ConvertRecord(file);
            }
        }
        file.Close();
    }
    return values;
}
