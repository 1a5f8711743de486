// Feeds arbitrary bytes to ReadValueFile as output.csv and checks the outcome
// against a plain model of the file rules, written here without buffers:
// either the list of every record's value (one entry per record), or the
// conversion failure of the first bad record, quoted byte for byte. Any other
// outcome (an I/O error on a plain file, a wrong list, a crash) aborts.

#include "platform/rtl/StrToInt.h"
#include "platform/rtl/TextFile.h"
#include "tests/support/TemporaryWorkingDirectory.h"
#include "valuefile/ReadValueFile.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_valuefile: %s\n", what);
    std::abort();
}

std::vector<std::string> ModelRecords(std::string_view bytes) {
    if (const std::size_t ctrlZ = bytes.find('\x1a'); ctrlZ != std::string_view::npos) {
        bytes = bytes.substr(0, ctrlZ);
    }
    std::vector<std::string> records;
    std::size_t i = 0;
    do {
        std::string text;
        for (; i < bytes.size() && bytes[i] != '\n'; ++i) {
            if (bytes[i] != '\r') {
                text += bytes[i];
            }
        }
        if (i < bytes.size()) {
            ++i;
        }
        records.push_back(std::move(text));
        while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) <= ' ') {
            ++i;
        }
    } while (i < bytes.size());
    return records;
}

// The integer syntax again, by other means: std::from_chars does the digits.
std::optional<std::int32_t> ModelInteger(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text.remove_prefix(first);
    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    // from_chars takes a sign of its own; the syntax allows none here.
    if (text.empty() || text.front() == '-' || text.front() == '+') {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (base == 16) {
        if (magnitude > 0xFFFFFFFFU) {
            return std::nullopt;
        }
        auto bits = static_cast<std::uint32_t>(magnitude);
        if (negative) {
            bits = 0U - bits;
        }
        return static_cast<std::int32_t>(bits);
    }
    if (magnitude > (negative ? 2147483648U : 2147483647U)) {
        return std::nullopt;
    }
    const auto value = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
}

void WriteValueFile(const std::uint8_t* data, std::size_t size) {
    std::ofstream out("output.csv", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out.flush()) {
        Fail("cannot write output.csv");
    }
}

// A tiny block size puts block ends everywhere in the input, where the
// reader's one large block never would; both ways of skipping records must
// agree with the model.
void CheckSmallBlocks(const std::vector<std::string>& records, std::size_t bufferSize) {
    TextFile file("output.csv", bufferSize);
    if (!file.Open()) {
        Fail("cannot open output.csv");
    }
    std::size_t k = 0;
    do {
        if (k == records.size() || file.ReadLine() != records[k]) {
            Fail("small blocks split the records differently");
        }
        ++k;
    } while (!file.SeekEof());
    if (k != records.size()) {
        Fail("small blocks found fewer records");
    }
    if (!file.Open()) {
        Fail("cannot reopen output.csv");
    }
    file.SkipLine();
    if (1 + file.SkipRecords() != records.size()) {
        Fail("the record count differs from the records");
    }
    file.Close();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // The process works in a directory of its own, so that output.csv is ours.
    static const TemporaryWorkingDirectory directory("fuzz_valuefile");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteValueFile(data, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> records = ModelRecords(bytes);

    std::vector<std::int32_t> expected;
    std::optional<std::string> expectedMessage;
    for (const std::string& record : records) {
        const std::optional<std::int32_t> value = ModelInteger(record);
        if (TryStrToInt(record) != value) {
            Fail("StrToInt disagrees with the model");
        }
        if (!value) {
            expectedMessage = "'" + record + "' is not a valid integer value";
            break;
        }
        expected.push_back(*value);
    }

    try {
        const std::vector<std::int32_t> values = ReadValueFile();
        if (expectedMessage) {
            Fail("a bad record was loaded");
        }
        if (values.size() != records.size()) {
            Fail("the list length is not the record count");
        }
        if (values != expected) {
            Fail("the list differs from the records' values");
        }
    } catch (const EConvertError& error) {
        if (!expectedMessage || error.Message() != *expectedMessage) {
            Fail("wrong conversion failure");
        }
    } catch (const EInOutError& error) {
        std::fprintf(stderr, "%s\n", error.Message().c_str());
        Fail("I/O error on a plain file");
    }

    // Blocks of 64 bytes and more put block ends inside the 64-byte steps of
    // the record count as well.
    const std::size_t pick = size == 0 ? 0 : data[0];
    CheckSmallBlocks(records, 1 + pick % 7U);
    CheckSmallBlocks(records, 60 + pick % 71U);
    return 0;
}
