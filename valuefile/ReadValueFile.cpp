#include "valuefile/ReadValueFile.h"

#include "platform/rtl/StrToInt.h"
#include "platform/rtl/TextFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

std::size_t CountValueRecords() {
    TextFile file("output.csv");
    std::size_t count = 0;
    if (file.Open()) {
        do {
            file.SkipLine();
            ++count;
        } while (!file.SeekEof());
        file.Close();
    }
    return count;
}

std::vector<std::int32_t> ReadValueFile() {
    const std::size_t count = CountValueRecords();
    TextFile file("output.csv");

    std::vector<std::int32_t> values(count);
    if (file.Open()) {
        // Bounded by the count, not by the data: a file that grew since the
        // first pass has records the list has no room for.
        for (std::int32_t& value : values) {
            value = StrToInt(file.ReadLine());
            if (file.SeekEof()) {
                break;
            }
        }
        file.Close();
    }
    return values;
}
