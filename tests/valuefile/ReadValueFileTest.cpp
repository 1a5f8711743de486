/*
 * Checks ReadValueFile against a table of file contents, each paired with the list it must return
 * or the exact message it must throw. Helper functions build the rows whose result could depend on
 * position: a piece across the end of a block, a piece between runs of short records, and a long
 * mixture of both usual and unusual lines. One loop writes each row to output.csv, loads it,
 * compares the outcome and checks that no descriptor stays open. A separate test covers the
 * missing file.
 */
#include "valuefile/ReadValueFile.h"

#include "platform/rtl/TextFile.h"
#include "tests/rtl/OpenDescriptors.h"
#include "tests/support/ExpectThrowMessage.h"
#include "tests/support/TemporaryWorkingDirectory.h"
#include "tests/support/WriteFile.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <utility>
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

// The text goes in unchanged, NUL bytes included, since it is joined as a std::string and not as a
// C string.
ConvertFailure Quoting(const std::string& text) {
    return {"'" + text + "' is not a valid integer value"};
}

struct FileCase {
    std::string name;
    std::string bytes;
    Outcome outcome;
};

/// Records "5" up to `bytes` bytes, then `tail` and its values: what follows
/// the filler then meets the end of the reader's first block at byte `bytes`.
FileCase AtBlockEnd(std::string name, std::size_t bytes, const std::string& tail, Outcome outcome) {
    // Each filler record takes two bytes, so `bytes` must be even for the tail to start exactly
    // there. With block - 6 and the tail "2147483647\n6\n", the first block ends after "214748"
    // and "3647" opens the next.
    std::string filler;
    for (std::size_t i = 0; i < bytes / 2; ++i) {
        filler += "5\n";
    }
    // Only a list gains the filler's values. An expected failure stays as it is, because the
    // filler converts without error and the message quotes the bad record alone.
    if (auto* values = std::get_if<Values>(&outcome)) {
        values->insert(values->begin(), bytes / 2, 5);
    }
    return {std::move(name), filler + tail, std::move(outcome)};
}

/// `piece` among runs of usual records before and after, so that the
/// reader's fast path meets it.
FileCase AmongUsualRecords(std::string name, const std::string& piece, Outcome outcome) {
    // Records 0 to 39 take 10 * 2 + 30 * 3 = 110 bytes, more than one 64-byte step on either side.
    // The run in front also keeps the piece off the first line, which has stricter rules for
    // leading tabs and blank lines.
    constexpr std::size_t run = 40;
    std::string bytes;
    for (std::size_t i = 0; i < run; ++i) {
        bytes += std::to_string(i) + "\n";
    }
    if (auto* values = std::get_if<Values>(&outcome)) {
        Values around(run);
        for (std::size_t i = 0; i < run; ++i) {
            around[i] = static_cast<std::int32_t>(i);
        }
        values->insert(values->begin(), around.begin(), around.end());
        values->insert(values->end(), around.begin(), around.end());
    }
    return {std::move(name), bytes + piece + bytes, std::move(outcome)};
}

/// Runs of plain short records, which the reader converts many at a time,
/// broken now and then by a record or line of another kind at a different
/// place each time, so that every kind meets every place of the 64-byte
/// steps the runs are read in.
FileCase MixedRuns() {
    struct Piece {
        const char* bytes;
        std::int32_t value;
    };
    // The first entry opens the file, as round 0 has no run before it. It must therefore be valid
    // as a first line; "\n\n3\n" there would fail as an empty record. Every entry yields exactly
    // one value, however many line ends it holds.
    const std::vector<Piece> others = {
        {"12345678\n", 12345678},
        {"1234567\r\n", 1234567},
        {"1\r2\n", 12},
        {"\n\n3\n", 3},
        {"  \t4\r\n", 4},
        {"-5\n", -5},
        {"+6\n", 6},
        {"0x1F\n", 31},
        {"$A\n", 10},
        {"999999999\n", 999999999},
        {"0000000007\n", 7},
        {"8\r\r\n", 8},
    };
    FileCase row{"MixedRuns", "", Values{}};
    auto& values = std::get<Values>(row.outcome);
    // Run lengths repeat after 23 rounds and the other pieces after 12. These numbers share no
    // factor, so no piece follows a run of the same length twice within the 70 rounds.
    for (int round = 0; round < 70; ++round) {
        for (int i = 0; i < round % 23; ++i) {
            // The values have at most seven digits, which keeps these records short. In round 2, i
            // = 0 gives 15838 with CR LF and i = 1 gives 15838 + 104729 = 120567 with LF.
            const std::int32_t value = (round * 7919 + i * 104729) % 10000000;
            row.bytes += std::to_string(value) + (i % 5 == 0 ? "\r\n" : "\n");
            values.push_back(value);
        }
        const Piece& other = others[static_cast<std::size_t>(round) % others.size()];
        row.bytes += other.bytes;
        values.push_back(other.value);
    }
    return row;
}

TEST(ReadValueFile, LoadsRecordsByTheFileRules) {
    constexpr std::size_t block = TextFile::DefaultBufferSize;
    using Limits = std::numeric_limits<std::int32_t>;
    const std::string max = std::to_string(Limits::max());
    const std::string min = std::to_string(Limits::min());
    // Widened to 64 bits before the step past the limit, which would overflow in 32 bits. The
    // results are 2147483648 here and -2147483649 below.
    const std::string aboveMax = std::to_string(std::int64_t{Limits::max()} + 1);
    const std::string belowMin = std::to_string(std::int64_t{Limits::min()} - 1);
    // The first line is a record even when blank, so it fails there, while later blank lines are
    // skipped. Leading tabs are likewise skipped only on later lines; leading spaces pass on both.
    // A literal is split after \x1a because a hex escape would swallow a following digit or letter
    // such as 8 or b, and the s suffix keeps text beyond an embedded NUL. In
    // CrLfSplitAcrossBlocks, the four bytes "123\r" fill the block and "\n" starts the next.
    const std::vector<FileCase> rows = {
        AmongUsualRecords("MinusAlone", "-\n", Quoting("-")),
        AmongUsualRecords("PlusAlone", "+\n", Quoting("+")),
        AmongUsualRecords("MinusZero", "-0\n", Values{0}),
        AmongUsualRecords("PlusZero", "+0\n", Values{0}),
        AmongUsualRecords("TwoMinuses", "--1\n", Quoting("--1")),
        AmongUsualRecords("PlusMinus", "+-1\n", Quoting("+-1")),
        AmongUsualRecords("SpaceAfterSign", "- 1\n", Quoting("- 1")),
        AmongUsualRecords("SignBeforeCrLf", "-\r\n", Quoting("-")),
        AmongUsualRecords("MinAmongUsual", min + "\n", Values{Limits::min()}),
        AmongUsualRecords("MaxAmongUsual", max + "\r\n", Values{Limits::max()}),
        AmongUsualRecords("AboveMaxAmongUsual", aboveMax + "\n", Quoting(aboveMax)),
        AmongUsualRecords("BelowMinAmongUsual", belowMin + "\n", Quoting(belowMin)),
        AmongUsualRecords("TenDigitsLedByZeros", "0000000001\n", Values{1}),
        AmongUsualRecords("TwelveZeros", "000000000000\n", Values{0}),
        AmongUsualRecords("SeventeenDigitsLedByZeros", "-0000000" + max + "\n",
                          Values{-Limits::max()}),
        AmongUsualRecords("LaterLineLedByTab", "\t-3\n", Values{-3}),
        AmongUsualRecords("LaterLineLedByNul", "\0-4\n"s, Values{-4}),
        AtBlockEnd("TenDigitRecordSplitAcrossBlocks", block - 6, max + "\n6\n",
                   Values{Limits::max(), 6}),
        AtBlockEnd("SignLastByteOfBlock", block - 2, " -7\n8\n", Values{-7, 8}),
        AtBlockEnd("RecordSplitAcrossBlocks", block - 2, "12345\n6\n", Values{12345, 6}),
        AtBlockEnd("BadRecordSplitAcrossBlocks", block - 2, "123x5\n6\n", Quoting("123x5")),
        AtBlockEnd("CrLfSplitAcrossBlocks", block - 4, "123\r\n6\n", Values{123, 6}),
        AtBlockEnd("BlankRunAcrossBlocks", block - 2, "  \n\t\n\r\n 7", Values{7}),
        AtBlockEnd("CtrlZInALaterBlock", block + 64,
                   "\x1a"
                   "8\nbad\n",
                   Values{}),
        {"CtrlZAfterSixtyFourBytesOfRecords",
         "11\n22\n33\n44\n55\n66\n77\n88\n99\n10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20\n21\n22\n"
         "\x1a"
         "bad\n",
         Values{11, 22, 33, 44, 55, 66, 77, 88, 99, 10, 11,
                12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}},
        {"LineOfNulsOnlyIsBlank", "1\n"s + std::string(100, '\0') + "\n2\n", Values{1, 2}},
        {"FirstLineOfNulsOnlyIsItsRecord", std::string(3, '\0') + "\n2\n",
         Quoting(std::string(3, '\0'))},
        {"SpacesThenDigits", "1\n" + std::string(65536, ' ') + "23\n", Values{1, 23}},
        MixedRuns(),
        {"SevenAndEightDigits", "1234567\n12345678\r\n99999999\n",
         Values{1234567, 12345678, 99999999}},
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
        // Taken after the file is written, so that a difference at the end of the row comes from
        // the load.
        const std::ptrdiff_t descriptors = CountOpenDescriptors();
        if (const auto* values = std::get_if<Values>(&row.outcome)) {
            EXPECT_EQ(ReadValueFile(), *values);
        } else {
            ExpectThrowMessage<EConvertError>([] { ReadValueFile(); },
                                              std::get<ConvertFailure>(row.outcome).message);
        }
        // Reached after a conversion failure too, so the load must close its file on both ways
        // out.
        EXPECT_EQ(CountOpenDescriptors(), descriptors);
    }
}

TEST(ReadValueFile, NoFileGivesAnEmptyList) {
    const TemporaryWorkingDirectory directory;
    // Nothing has written output.csv here. A missing file is no error, unlike an existing empty
    // one, which fails as one empty record.
    EXPECT_EQ(ReadValueFile(), Values{});
}

} // namespace
