/*
 * Checks how axis values become label text, by running a table of values and patterns through
 * FormatAxisValue in an English and a German locale. Separate tests cover the locale's minus sign,
 * values that are not finite, and the smallest step a pattern can show, which tick selection uses
 * as its floor.
 */
#include "platform/charts/math/AxisLabelFormat.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr QLatin1String LeftAxis{"#,##0.####"};

QLocale English() {
    return {QLocale::English, QLocale::UnitedStates};
}

QLocale German() {
    return {QLocale::German, QLocale::Germany};
}

struct FormatCase {
    const char* name;
    double value;
    QString pattern;
    QString english;
    QString german;
};

// Each row formats one value twice, so a separator fixed in the code instead of taken from the
// locale fails in one of the two columns. Rounding comes before the sign is chosen: -0.00004 at
// four decimals becomes 0 and must lose its minus.
TEST(FormatAxisValue, WritesValuesByPatternAndLocale) {
    const QString bottomAxis = DefaultAxisValuesFormat;
    const FormatCase cases[] = {
        {"GroupedWithOneDecimal", 1234.5, LeftAxis, "1,234.5", "1.234,5"},
        {"WholeNumberShowsNoPoint", 1000, LeftAxis, "1,000", "1.000"},
        {"SmallWholeNumberUngrouped", 999, LeftAxis, "999", "999"},
        {"IntMinGroupedWithMinus", -2147483648.0, LeftAxis, "-2,147,483,648", "-2.147.483.648"},
        {"IntMax", 2147483647.0, bottomAxis, "2,147,483,647", "2.147.483.647"},
        {"HugeValueAllDigits", 1e20, bottomAxis, "100,000,000,000,000,000,000",
         "100.000.000.000.000.000.000"},
        {"NegativeFraction", -0.25, LeftAxis, "-0.25", "-0,25"},
        {"FourDecimalsKept", 0.1234, LeftAxis, "0.1234", "0,1234"},
        {"FifthDecimalRounded", 0.12346, LeftAxis, "0.1235", "0,1235"},
        {"TrailingZerosDropped", 2.5000001, LeftAxis, "2.5", "2,5"},
        {"StepSumNoiseHidden", 0.1 + 0.2, LeftAxis, "0.3", "0,3"},
        {"BottomAxisThreeDecimals", 1234.56789, bottomAxis, "1,234.568", "1.234,568"},
        {"NegativeZero", -0.0, LeftAxis, "0", "0"},
        {"NegativeRoundsToZero", -0.00004, LeftAxis, "0", "0"},
        {"NegativeRoundsToZeroNoDecimals", -0.4, "#,##0", "0", "0"},
        {"ZerosAlwaysShown", 3, "0.00", "3.00", "3,00"},
        {"LeadingZeros", 7, "000", "007", "007"},
        {"OptionalIntegerDigit", 0.5, "#.##", ".5", ",5"},
        {"HashOnlyStillShowsZero", 0, "#", "0", "0"},
        {"RoundsToWholeWithoutDecimals", 1234.7, "#,##0", "1,235", "1.235"},
        {"LiteralPrefixAndSuffix", 1234, "$#,##0 pts", "$1,234 pts", "$1.234 pts"},
    };
    for (const FormatCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FormatAxisValue(row.value, row.pattern, English()), row.english);
        EXPECT_EQ(FormatAxisValue(row.value, row.pattern, German()), row.german);
    }
}

TEST(FormatAxisValue, UsesTheLocalesOwnMinusSign) {
    // Swedish writes U+2212, not the ASCII hyphen; a hard-coded '-' would show.
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    // If the locale data gave an ASCII hyphen here, the check below would prove nothing, so the
    // test stops.
    ASSERT_NE(swedish.negativeSign(), QStringLiteral("-"));
    EXPECT_EQ(FormatAxisValue(-5, LeftAxis, swedish), swedish.negativeSign() + "5");
}

TEST(FormatAxisValue, NonFiniteValuesDoNotBreakTheLabel) {
    // Only a non-empty label is required; the exact text for NaN and infinity is left open.
    EXPECT_FALSE(
        FormatAxisValue(std::numeric_limits<double>::quiet_NaN(), LeftAxis, English()).isEmpty());
    EXPECT_FALSE(
        FormatAxisValue(-std::numeric_limits<double>::infinity(), LeftAxis, English()).isEmpty());
}

TEST(AxisValueResolution, IsTheSmallestStepTheLabelsShow) {
    // The decimals a pattern allows set the result: four give 1e-4, none gives 1. The comparison
    // is exact, so a result off by a single rounding step fails.
    EXPECT_EQ(AxisValueResolution(LeftAxis), 1e-4);
    EXPECT_EQ(AxisValueResolution(DefaultAxisValuesFormat), 1e-3);
    EXPECT_EQ(AxisValueResolution("#,##0"), 1.0);
}

} // namespace
