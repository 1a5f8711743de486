#include "valuefile/ReadValueFile.h"

#include "tests/rtl/OpenDescriptors.h"
#include "tests/support/ExpectThrowMessage.h"
#include "tests/support/TemporaryWorkingDirectory.h"
#include "tests/support/WriteFile.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace std::string_literals;
using Values = std::vector<std::int32_t>;

/// The whole outcome of a load: the list, or the exact text of the conversion
/// failure.
struct ConvertFailure {
    std::string message;
};
using Outcome = std::variant<Values, ConvertFailure>;

ConvertFailure Quoting(const std::string& text) {
    return {"'" + text + "' is not a valid integer value"};
}

struct FileCase {
    std::string name;
    std::string bytes;
    Outcome outcome;
};

TEST(ReadValueFile, LoadsRecordsByTheFileRules) {
    const std::vector<FileCase> rows = {
        {"OneNumberPerLine", "5\n7\n6\n", Values{5, 7, 6}},
        {"EmptyFileIsOneEmptyRecord", "", Quoting("")},
        {"FirstLineEmpty", "\n1\n2\n", Quoting("")},
        {"FirstLineBlank", "  \n1\n2\n", Quoting("  ")},
        {"BlankLinesBetweenAndAtEndIgnored", "1\n\n2\n\n\n", Values{1, 2}},
        {"CrLfLikeLf", "1\r\n2\r\n", Values{1, 2}},
        {"LastLineWithoutLineEnd", "1\r\n2", Values{1, 2}},
        {"LaterLinesLeadingSpacesAndTabsSkipped", "1\n  \t2\n\t 3\n", Values{1, 2, 3}},
        {"FirstLineLeadingSpacesAccepted", "   1\n2\n", Values{1, 2}},
        {"FirstLineLeadingTabFails", "\t1\n2\n", Quoting("\t1")},
        {"TrailingSpaceQuoted", "1\n42 \n", Quoting("42 ")},
        {"CrOfCrLfNotQuoted", "1\r\nabc\r\n", Quoting("abc")},
        {"LoneCrLeftOut", "0\n1\r2\n", Values{0, 12}},
        {"CommaSeparatedQuotesWholeLine", "2024-01-02,1.2345\n2024-01-03,1.2351\n",
         Quoting("2024-01-02,1.2345")},
        {"DecimalPointFails", "1.2345\n", Quoting("1.2345")},
        {"StopsAtFirstBadRecord", "1\nbad\nworse\n", Quoting("bad")},
        {"NulInsideRecordQuoted", "1\n2\0003\n"s, Quoting("2\0003"s)},
        {"RangeEdgesLoad", "2147483647\n-2147483648\n", Values{2147483647, -2147483647 - 1}},
        {"AboveMaxFails", "1\n2147483648\n", Quoting("2147483648")},
        {"BelowMinFails", "-2147483649\n", Quoting("-2147483649")},
        {"HexForms", "$FF\n0x1f\nx10\n-$10\n$FFFFFFFF\n", Values{255, 31, 16, -16, -1}},
        {"NineHexDigitsFail", "$100000000\n", Quoting("$100000000")},
        {"CtrlZOnLaterLineEndsData",
         "1\n2\n\x1a"
         "garbage\n",
         Values{1, 2}},
        {"CtrlZFirstIsOneEmptyRecord",
         "\x1a"
         "1\n",
         Quoting("")},
        {"ByteOrderMarkFails",
         "\xef\xbb\xbf"
         "1\n",
         Quoting("\xef\xbb\xbf"
                 "1")},
    };
    const TemporaryWorkingDirectory directory;
    for (const FileCase& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFile("output.csv", row.bytes);
        const std::ptrdiff_t descriptors = CountOpenDescriptors();
        if (const auto* values = std::get_if<Values>(&row.outcome)) {
            EXPECT_EQ(ReadValueFile(), *values);
        } else {
            ExpectThrowMessage<EConvertError>([] { ReadValueFile(); },
                                              std::get<ConvertFailure>(row.outcome).message);
        }
        EXPECT_EQ(CountOpenDescriptors(), descriptors);
    }
}

TEST(ReadValueFile, NoFileGivesAnEmptyList) {
    const TemporaryWorkingDirectory directory;
    EXPECT_EQ(ReadValueFile(), Values{});
}

} // namespace
