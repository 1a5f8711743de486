/*
 * Holds the two text-to-integer functions to one syntax: accepted text must give the same value
 * through both, and rejected text must give an empty optional from one and an EConvertError
 * quoting the text from the other. Two tables cover the syntax by hand, and a round trip then
 * feeds back numbers printed by std::to_chars. Decimal and Hex print for both kinds of test and
 * take 64-bit values, so the tables can also hold numbers just outside the 32-bit range.
 */
#include "platform/rtl/StrToInt.h"

#include "tests/support/ExpectThrowMessage.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using Limits = std::numeric_limits<std::int32_t>;

// The 64-bit parameter lets callers print one past a limit, such as 2147483648, without overflow.
// The longest result, -9223372036854775808, has 20 characters and fits the buffer.
std::string Decimal(std::int64_t value) {
    std::array<char, 24> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and so compiles
    // only in a void function.
    EXPECT_EQ(error, std::errc{});
    // std::to_chars writes no terminator, so the string is built from the range up to `end`.
    return {digits.data(), end};
}

// Gives lowercase digits with no prefix or sign; callers add those. A negative number has to come
// in as its 32-bit pattern: widened directly from -1 it would print 16 digits instead of ffffffff.
std::string Hex(std::uint64_t value) {
    std::array<char, 24> digits{};
    const auto [end, error] =
        std::to_chars(digits.data(), digits.data() + digits.size(), value, 16);
    EXPECT_EQ(error, std::errc{});
    return {digits.data(), end};
}

struct Accepted {
    std::string name;
    std::string text;
    std::int32_t value;
};

TEST(StrToInt, AcceptsEveryFormOfTheSyntax) {
    // Hexadecimal rows name a 32-bit pattern, not a magnitude: $FFFFFFFF is -1, and a minus sign
    // negates that modulo 2^32, giving 1. The limit is eight significant digits, so leading zeros
    // may make the text longer.
    const std::vector<Accepted> rows = {
        {"Zero", "0", 0},
        {"PlusSign", "+5", 5},
        {"MinusZero", "-0", 0},
        {"LeadingSpaces", "   7", 7},
        {"SpacesBeforeSign", "  -7", -7},
        {"DecimalLeadingZeros", "0000000000000000000042", 42},
        {"NinePlainDigits", "999999999", 999999999},
        {"EightPlainDigits", "12345678", 12345678},
        {"PlainDigitsWithLeadingZeros", "00000012", 12},
        {"Max", Decimal(Limits::max()), Limits::max()},
        {"Min", Decimal(Limits::min()), Limits::min()},
        {"MaxWithLeadingZeros", "000" + Decimal(Limits::max()), Limits::max()},
        {"DollarHex", "$FF", 255},
        {"LowerXHex", "x10", 16},
        {"UpperXHex", "X10", 16},
        {"ZeroXHex", "0x1f", 31},
        {"ZeroUpperXHex", "0X1F", 31},
        {"HexDigitsOfBothCases", "$aBcDeF", 0xABCDEF},
        {"HexZero", "$0", 0},
        {"NegatedHex", "-$10", -16},
        {"PlusHex", "+0x10", 16},
        {"SpacesBeforeSignedHex", "  -x10", -16},
        {"HexMaxPositive", "$7FFFFFFF", Limits::max()},
        {"HexSignBitWraps", "$80000000", Limits::min()},
        {"HexAllOnesWraps", "$FFFFFFFF", -1},
        {"NegatedHexSignBitStays", "-$80000000", Limits::min()},
        {"NegatedHexAllOnes", "-$FFFFFFFF", 1},
        {"HexLeadingZerosDoNotCount", "$00000000FFFFFFFF", -1},
        {"HexEightSignificantDigits", "0x12345678", 0x12345678},
    };
    for (const Accepted& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StrToInt(row.text), row.value);
        // An empty optional compares unequal to any number, so a wrongly refused text fails here
        // without a dereference.
        EXPECT_EQ(TryStrToInt(row.text), row.value);
    }
}

struct Rejected {
    std::string name;
    std::string text;
};

TEST(StrToInt, RejectsWithTheTextQuotedByteForByte) {
    using namespace std::string_literals;
    // Rows holding a NUL need the `s` suffix, as a plain literal would be cut at it. Literals such
    // as "\xff" "1" are split because a hexadecimal escape would take the following digit as its
    // own.
    const std::vector<Rejected> rows = {
        {"Empty", ""},
        {"OnlySpaces", "   "},
        {"LeadingTab", "\t1"},
        {"TrailingSpace", "42 "},
        {"TrailingCr", "42\r"},
        {"SpaceAfterSign", "- 1"},
        {"SignOnly", "-"},
        {"TwoSigns", "+-1"},
        {"DoubleMinus", "--1"},
        {"DecimalPoint", "1.2345"},
        {"Comma", "1,5"},
        {"SecondField", "1 2"},
        {"Exponent", "1e3"},
        {"LetterAfterDigits", "12a"},
        {"ColonAfterDigits", "12:"},
        {"SlashBeforeDigits", "/12"},
        {"DigitsAroundSpace", "1234 678"},
        {"AboveMax", Decimal(std::int64_t{Limits::max()} + 1)},
        {"BelowMin", Decimal(std::int64_t{Limits::min()} - 1)},
        {"AboveMaxWithLeadingZeros", "000" + Decimal(std::int64_t{Limits::max()} + 1)},
        {"Beyond64Bits", "184467440737095516160"},
        {"DollarOnly", "$"},
        {"XOnly", "x"},
        {"ZeroXOnly", "0x"},
        {"SignedDollarOnly", "-$"},
        {"NineSignificantHexDigits", "$" + Hex(std::uint64_t{1} << 32U)},
        {"HexBadDigit", "$FG"},
        {"HexTrailingSpace", "$FF "},
        {"SignAfterPrefix", "$-1"},
        {"PrefixTwice", "$0x1"},
        {"ZeroPaddedPrefix", "00x1"},
        {"SpaceAfterPrefix", "0x 1"},
        {"NulInside", "1\0002"s},
        {"TrailingNul", "1\000"s},
        {"HighByte", "\xff"
                     "1"},
        {"ByteOrderMark", "\xef\xbb\xbf"
                          "1"},
    };
    for (const Rejected& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string message = "'" + row.text + "' is not a valid integer value";
        EXPECT_EQ(TryStrToInt(row.text), std::nullopt);
        ExpectThrowMessage<EConvertError>([&] { StrToInt(row.text); }, message);
    }
}

// Every value written by std::to_chars, in decimal and in each hexadecimal
// form, reads back as itself: the edges of the range and of each digit count,
// then a fixed pseudo-random sample. The whole range is the sweep test's.
TEST(StrToInt, RoundTripsBoundariesAndASample) {
    std::vector<std::int64_t> values = {Limits::min(),     Limits::min() + 1, -1, 0, 1,
                                        Limits::max() - 1, Limits::max()};
    // A 64-bit counter lets the last step reach 10000000000 and end the loop; in 32 bits it would
    // overflow after 1000000000.
    for (std::int64_t power = 1; power <= Limits::max(); power *= 10) {
        // Around 1000 this gives 999, 1000 and 1001, where the digit count changes.
        for (const std::int64_t value : {power - 1, power, power + 1}) {
            values.push_back(value);
            values.push_back(-value);
        }
    }
    for (int shift = 0; shift < 32; ++shift) {
        const std::int64_t power = std::int64_t{1} << shift;
        values.push_back(power - 1);
        values.push_back(power);
        values.push_back(-power);
    }
    // The fixed seed repeats the generator's sequence, but the distribution's mapping is left to
    // the standard library, so another library may draw other values.
    std::mt19937 random(20240601U);
    std::uniform_int_distribution<std::int32_t> any(Limits::min(), Limits::max());
    for (int i = 0; i < 200000; ++i) {
        values.push_back(any(random));
    }

    const std::array<std::string_view, 5> hexPrefixes = {"$", "x", "X", "0x", "0X"};
    for (const std::int64_t wide : values) {
        // Drops just 2^31, which the loop over shifts adds at shift 31; its negative is the
        // minimum and stays.
        if (wide < Limits::min() || wide > Limits::max()) {
            continue;
        }
        const auto value = static_cast<std::int32_t>(wide);
        const auto bits = static_cast<std::uint32_t>(value);
        const std::string hex = Hex(bits);
        // One prefix per value, chosen by remainder: 7 leaves 2 and is read as X7.
        const std::string_view prefix = hexPrefixes[bits % hexPrefixes.size()];
        ASSERT_EQ(TryStrToInt(Decimal(value)), value) << Decimal(value);
        ASSERT_EQ(StrToInt(Decimal(value)), value) << Decimal(value);
        ASSERT_EQ(TryStrToInt(std::string(prefix) + hex), value) << prefix << hex;
        // Negated as unsigned, because the minimum has no positive counterpart in 32 bits:
        // 0x80000000 maps to itself.
        ASSERT_EQ(TryStrToInt("-" + std::string(prefix) + hex),
                  static_cast<std::int32_t>(0U - bits))
            << "-" << prefix << hex;
    }
}

} // namespace
