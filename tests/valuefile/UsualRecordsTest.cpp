#include "valuefile/UsualRecords.h"

#include "platform/rtl/StrToInt.h"
#include "platform/rtl/TextFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;
using Limits = std::numeric_limits<std::int32_t>;

// The plain rule the fast path answers to: a later record is the text from
// its first byte to its LF; it is usual when that text is an optional sign,
// then either 1 to UsualRecordDigits decimal digits or a "$", "x" or "0x"
// (either case) and 1 to UsualRecordDigits hexadecimal digits, ended by LF or
// CR LF, whose value StrToInt takes.
bool IsUsual(std::string_view line) {
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    std::string_view digits = line;
    if (digits.starts_with('+') || digits.starts_with('-')) {
        digits.remove_prefix(1);
    }
    std::string_view allowed = "0123456789";
    for (const std::string_view prefix : {"$", "x", "X", "0x", "0X"}) {
        if (digits.starts_with(prefix)) {
            digits.remove_prefix(prefix.size());
            allowed = "0123456789abcdefABCDEF";
            break;
        }
    }
    if (digits.empty() || digits.size() > UsualRecordDigits ||
        digits.find_first_not_of(allowed) != std::string_view::npos) {
        return false;
    }
    return TryStrToInt(line).has_value();
}

struct PlainRecords {
    std::vector<std::int32_t> values; // of the leading usual records
    std::size_t bytes = 0;            // up to and including the last one's LF
};

/// The leading usual records of `bytes`, which start at a later record.
PlainRecords LeadingUsualRecords(std::string_view bytes) {
    PlainRecords plain;
    std::size_t at = 0;
    for (;;) {
        const std::size_t lf = bytes.find('\n', at);
        if (lf == std::string_view::npos || !IsUsual(bytes.substr(at, lf - at))) {
            return plain;
        }
        std::string text(bytes.substr(at, lf - at));
        std::erase(text, '\r');
        plain.values.push_back(*TryStrToInt(text));
        plain.bytes = lf + 1;
        at = lf + 1;
        while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) <= ' ') {
            ++at;
        }
    }
}

/// Runs the fast path over `bytes` followed by 128 blanks, laid out as a
/// block of TextFile lies: readable bytes before it.
ConvertedRecords Convert(const std::string& bytes, std::vector<std::int32_t>& out,
                         std::size_t room = std::numeric_limits<std::size_t>::max()) {
    const std::string block =
        std::string(TextFile::BufferFrontPadding, '9') + bytes + std::string(128, ' ');
    out.assign(bytes.size(), 0);
    const std::string_view view(block.data() + TextFile::BufferFrontPadding, bytes.size() + 128);
    return ConvertUsualRecords(view, out.data(), std::min(room, out.size()));
}

/// What the fast path took agrees with the plain rule, record for record, and
/// is all the plain rule calls usual.
void ExpectPlainRecords(const std::string& bytes) {
    std::vector<std::int32_t> out;
    const ConvertedRecords done = Convert(bytes, out);
    const PlainRecords plain = LeadingUsualRecords(bytes);
    out.resize(done.records);
    EXPECT_EQ(out, plain.values);
    EXPECT_EQ(done.bytes, plain.bytes);
}

std::string Repeat(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

struct Row {
    std::string name;
    std::string bytes;
    std::size_t taken; // records the fast path takes, the rest left to the general path
};

// Each boundary of the fast path from both sides: what it takes and what it
// leaves, with values and bytes checked against the plain rule.
TEST(UsualRecords, TakesWhatThePlainRuleCallsUsualAndNothingElse) {
    const std::string max = std::to_string(Limits::max());
    const std::string min = std::to_string(Limits::min());
    const std::string sixty = Repeat("1\n", 30);
    const std::vector<Row> rows = {
        {"OneDigit", "5\n", 1},
        {"MinusSign", "-5\n", 1},
        {"PlusSign", "+5\n", 1},
        {"MinusZero", "-0\n", 1},
        {"PlusZero", "+0\n", 1},
        {"MinusAlone", "-\n", 0},
        {"PlusAlone", "+\n", 0},
        {"TwoMinuses", "--1\n", 0},
        {"PlusMinus", "+-1\n", 0},
        {"SpaceAfterSign", "- 1\n", 0},
        {"SignBeforeCrLf", "-\r\n", 0},
        {"SignAfterDigit", "1-2\n", 0},
        {"EightDigits", "12345678\n", 1},
        {"NineDigits", "999999999\n", 1},
        {"Max", max + "\n", 1},
        {"AboveMax", std::to_string(std::int64_t{Limits::max()} + 1) + "\n", 0},
        {"Min", min + "\n", 1},
        {"BelowMin", std::to_string(std::int64_t{Limits::min()} - 1) + "\n", 0},
        {"MaxLedByZeros", "000000" + max + "\n", 1},
        {"MinLedByZeros", "-000000" + max + "\n", 1},
        {"AboveMaxLedByZeros", "000000" + std::to_string(std::int64_t{Limits::max()} + 1) + "\n",
         0},
        {"TenDigitsLedByZero", "0000000001\n", 1},
        {"TwelveZeros", "000000000000\n", 1},
        {"SixteenDigits", "0000000000000001\n", 1},
        {"SeventeenDigits", "00000000000000001\n", 0},
        {"CrLf", "1\r\n2\r\n", 2},
        {"TwoCrs", "1\r\r\n", 0},
        {"LoneCrInside", "1\r2\n", 0},
        {"TrailingSpace", "1 \n", 0},
        {"LaterLineLedByTab", "1\n\t-2\n", 2},
        {"LaterLineLedByNul", "1\n\0-2\n"s, 2},
        {"BlankLinesBetween", "1\n\r\n \n\n+3\r\n", 2},
        {"HexBetweenDecimals", "1\n$1\n2\n", 3},
        {"HexPrefixes", "$a\nxB\nXc\n0xD\n0Xe\n-$F\n+x10\n", 7},
        {"HexPrefixAlone", "$\n", 0},
        {"ZeroXAlone", "0x\n", 0},
        {"HexTwoPrefixes", "$0x1\n", 0},
        {"HexSignAfterPrefix", "$-1\n", 0},
        {"HexSpaceAfterPrefix", "$ 1\n", 0},
        {"HexNotADigit", "$1G\n", 0},
        {"HexZero", "$0\n", 1},
        {"HexEightDigits", "$7FFFFFFF\n$80000000\n$FFFFFFFF\n-$FFFFFFFF\n-$80000000\n", 5},
        {"HexNineDigits", "$100000000\n", 0},
        {"HexNineLedByZeros", "$0000000FFFFFFFF\n", 1},
        {"HexLedByEightZeros", "x00000000FFFFFFFF\n", 1},
        {"HexSeventeenDigits", "$00000000000000001\n", 0},
        {"HexCrLf", "$1\r\n-x2\r\n", 2},
        {"HexLoneCrInside", "$1\r2\n", 0},
        {"HexTrailingSpace", "$1 \n", 0},
        {"HexLedByBlanks", "1\n \t$1\n", 2},
        {"LetterAfterDigits", "1\n2a\n3\n", 1},
        {"NoLineEnd", "1\n2", 1},
        // A record whose LF is the 64th byte of the first look, and one whose
        // LF or CR LF lies just past it, taken by the next look.
        {"LineFeedEndsTheFirst64", sixty + "12\n" + "5\n", 32},
        {"LineFeedJustPastTheFirst64", sixty + "123\n" + "5\n", 32},
        {"CrLfAcrossTheFirst64", sixty + "12\r\n" + "5\n", 32},
        {"SignAsTheLast64thByte", sixty + "   -7\n" + "5\n", 32},
        {"TenDigitsAcrossTheFirst64", sixty + max + "\n5\n", 32},
        {"LongRecordAcrossTheFirst64", sixty + "-00000" + max + "\n5\n", 32},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::int32_t> out;
        EXPECT_EQ(Convert(row.bytes, out).records, row.taken);
        ExpectPlainRecords(row.bytes);
    }
}

// Four records are converted at a time where the processor allows: rooms on
// either side of four and eight stop it at the room, every one stored and none
// past it.
TEST(UsualRecords, StoresNoMoreThanItHasRoomFor) {
    const std::string nine = "1\n2\n3\n4\n5\n6\n7\n8\n9\n";
    for (std::size_t room = 0; room <= 9; ++room) {
        SCOPED_TRACE(room);
        std::vector<std::int32_t> out;
        const ConvertedRecords done = Convert(nine, out, room);
        EXPECT_EQ(done.records, room);
        EXPECT_EQ(done.bytes, 2 * room);
        std::vector<std::int32_t> expected(out.size(), 0);
        for (std::size_t i = 0; i < room; ++i) {
            expected[i] = static_cast<std::int32_t>(i + 1);
        }
        EXPECT_EQ(out, expected);
    }
}

// Usual runs broken by every kind of record and line at every place of the
// 64-byte looks: the fast path stops exactly where the plain rule does.
TEST(UsualRecords, AgreesWithThePlainRuleAtEveryPlace) {
    const std::vector<std::string> pieces = {
        "-2147483648\n",
        "2147483647\r\n",
        "-0000000000000001\n",
        "+00000000000000001\n",
        "\t\0-5\n"s,
        "  +6\r\n",
        "\n\n7\n",
        "$A\n",
        "0x1F\n",
        "-$FFFFFFFF\r\n",
        "x0000000080000000\n",
        "$100000000\n",
        "0x\n",
        " \t$1\n",
        "-\n",
        "1\r2\n",
        "12 \n",
        "2147483648\n",
        "-2147483649\n",
        "8\r\r\n",
        "--1\n",
    };
    for (const std::string& piece : pieces) {
        for (std::size_t lead = 0; lead < 80; ++lead) {
            // Records of one to three digits fill `lead` bytes and more.
            std::string bytes;
            while (bytes.size() < lead) {
                bytes += std::to_string((bytes.size() * 37) % 997) + "\n";
            }
            bytes += piece + Repeat("-42\n", 20);
            SCOPED_TRACE(::testing::PrintToString(piece) + " after " +
                         std::to_string(bytes.size()));
            ExpectPlainRecords(bytes);
        }
    }
}

// The records of a chunk of windows are listed before they are converted,
// four at a time, and a record begun in one chunk ends in the next: a record
// the fast path does not take, or one of the other notation, at every place
// around the ends of the first chunks (1, 2, 4, 8 and 16 windows) stops it
// where the plain rule does.
TEST(UsualRecords, AgreesWithThePlainRuleAcrossChunks) {
    const std::vector<std::string> pieces = {
        "12 \n",
        "2147483648\n",
        "-2147483648\n",
        "00000000000000001\n",
        "-000000000000123\r\n",
        "$FFFFFFFF\n",
        "x100000000\n",
    };
    for (const std::size_t boundary : {64U, 192U, 448U, 960U, 1984U, 3008U}) {
        for (const std::string& piece : pieces) {
            for (std::size_t lead = boundary - 24; lead < boundary + 8; ++lead) {
                std::string bytes;
                for (std::size_t i = 0; bytes.size() < lead; ++i) {
                    bytes += (i % 3 == 0 ? "-" : "") + std::to_string((i * 7919) % 100000) + "\n";
                }
                bytes += piece + Repeat("$7F\n", 40) + Repeat("+1\r\n", 40);
                SCOPED_TRACE(::testing::PrintToString(piece) + " after " + std::to_string(lead));
                ExpectPlainRecords(bytes);
            }
        }
    }
}

// Records of every kind cut at every length up to a few looks, laid out so
// that their last byte is the last before an unreadable page: the fast path
// reads nothing past its bytes, and what it takes the plain rule takes too.
TEST(UsualRecords, ReadsNothingPastItsBytes) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* const mapped =
        ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* const guard = static_cast<char*>(mapped) + page;
    ASSERT_EQ(::mprotect(guard, page, PROT_NONE), 0);
    for (const std::string_view piece : {"-2147483648\n", "$FFFFFFFF\r\n", "1\n", "-x0A\n"}) {
        const std::string text = Repeat(piece, 300 / piece.size() + 1);
        for (std::size_t size = 1; size <= 300; ++size) {
            SCOPED_TRACE(::testing::PrintToString(piece) + " cut at " + std::to_string(size));
            char* const bytes = guard - size;
            std::memcpy(bytes, text.data(), size);
            std::vector<std::int32_t> out(size);
            const ConvertedRecords done =
                ConvertUsualRecords(std::string_view(bytes, size), out.data(), out.size());
            const PlainRecords plain = LeadingUsualRecords(text.substr(0, size));
            out.resize(done.records);
            ASSERT_LE(done.records, plain.values.size());
            EXPECT_EQ(out, std::vector<std::int32_t>(
                               plain.values.begin(),
                               plain.values.begin() + static_cast<std::ptrdiff_t>(done.records)));
        }
    }
    ::munmap(mapped, 2 * page);
}

} // namespace
