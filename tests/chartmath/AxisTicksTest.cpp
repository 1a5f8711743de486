/*
 * Checks how tick positions are chosen for an axis of a given pixel length. ChooseTicks gets a
 * range, the room and a callback that measures labels; the tests supply the callback from a fake
 * font, so the expected steps don't depend on installed fonts. Results are compared with exact
 * expectations and also passed to a shared helper that checks bounds, distinct labels and spacing.
 * Later tests cover the fallbacks for little room and the limits set by label decimals and double
 * precision.
 */
#include "platform/charts/math/AxisTicks.h"

#include "platform/charts/math/AxisLabelFormat.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <set>

namespace {

constexpr QLatin1String LeftAxis{"#,##0.####"};

// A stand-in font: every character 7 px wide, every line 13 px high.
constexpr double CharWidth = 7;
constexpr double LineHeight = 13;

enum class Side { Bottom, Left };

struct Axis {
    Side side;
    QLatin1String pattern;

    QString Label(double value) const {
        return FormatAxisValue(value, pattern, QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Labels on the left axis are stacked, so only the line height counts, whatever the text.
    // Along the bottom they sit side by side and the text length decides: "5.1" takes 21 px.
    double Extent(double value) const {
        return side == Side::Left ? LineHeight
                                  : CharWidth * static_cast<double>(Label(value).size());
    }
    LabelExtent Measure() const {
        // The callback keeps a pointer to this Axis, which must outlive it; the tests use the
        // constants below.
        return [this](double value, double /*step*/) {
            return Extent(value);
        };
    }
};

constexpr Axis Bottom{Side::Bottom, DefaultAxisValuesFormat};
constexpr Axis Left{Side::Left, LeftAxis};

bool IsNiceStep(double step) {
    const double decade = std::pow(10.0, std::floor(std::log10(step)));
    const double mantissa = step / decade;
    return std::any_of(std::begin({1.0, 2.0, 5.0, 10.0}), std::end({1.0, 2.0, 5.0, 10.0}),
                       [&](double nice) { return std::abs(mantissa - nice) < 1e-9; });
}

// What every tick choice promises, whatever the row.
void ExpectSoundTicks(const AxisTicks& ticks, AxisRange range, double room, const Axis& axis) {
    // A millionth of a step absorbs the rounding in computed tick positions without letting a
    // misplaced tick through.
    const double tolerance = ticks.Step * 1e-6;
    std::set<QString> labels;
    for (int i = 0; i < ticks.Count; ++i) {
        const double value = ticks.At(i);
        EXPECT_GE(value, range.Min - tolerance) << "tick " << i;
        EXPECT_LE(value, range.Max + tolerance) << "tick " << i;
        const QString label = axis.Label(value);
        // Rejects a minus followed by nothing but zeros: "-0" has one zero and two characters.
        // "-0.25" has one zero in five characters and passes.
        EXPECT_FALSE(label.startsWith("-0") && label.count(u'0') + 1 == label.size())
            << label.toStdString();
        EXPECT_TRUE(labels.insert(label).second) << "repeated label " << label.toStdString();
    }
    const double pixelsPerUnit = room / (range.Max - range.Min);
    for (int i = 0; i + 1 < ticks.Count; ++i) {
        const double a = axis.Extent(ticks.At(i));
        const double b = axis.Extent(ticks.At(i + 1));
        const double distance = (ticks.At(i + 1) - ticks.At(i)) * pixelsPerUnit;
        // Neighbouring centres need half of each label plus a gap of half the larger one, at least
        // 4 px. Left labels of 13 px therefore need 13 + 6.5 = 19.5 px.
        EXPECT_GE(distance, (a + b) / 2 + std::max(4.0, std::max(a, b) / 2))
            << "labels " << i << " and " << i + 1 << " crowd each other";
    }
}

struct TickCase {
    const char* name;
    AxisRange range;
    double room; // pixels
    const Axis* axis;
    double step;  // expected
    double first; // expected
    int count;    // expected
};

TEST(ChooseTicks, PicksTheDensestNiceStepWhoseLabelsKeepApart) {
    const TickCase cases[] = {
        {"FiveToSeven", {5, 7}, 480, &Left, 0.1, 5, 21},
        {"FiveToSevenAcross", {5, 7}, 800, &Bottom, 0.1, 5, 21},
        {"OnePointWidened", AutoRange(5, 5), 480, &Left, 0.1, 4, 21},
        {"AllEqualLarge", AutoRange(1e9, 1e9), 480, &Left, 100, 1e9 - 1000, 21},
        {"Negatives", {-750, -120}, 480, &Left, 50, -750, 13},
        {"CrossingZero", {-0.3, 0.3}, 480, &Left, 0.05, -0.3, 13},
        {"IntRangeUp", {-2147483648.0, 2147483647.0}, 480, &Left, 2e8, -2e9, 21},
        {"IntRangeAcross", {-2147483648.0, 2147483647.0}, 800, &Bottom, 1e9, -2e9, 5},
        {"TenMillionPointsOnX", {0, 9999999}, 800, &Bottom, 2e6, 0, 5},
        {"FractionsAcross", {0, 0.01}, 800, &Bottom, 0.001, 0, 11},
        {"SmallPlot", {0, 100}, 60, &Left, 50, 0, 3},
    };
    for (const TickCase& row : cases) {
        SCOPED_TRACE(row.name);
        const AxisTicks ticks = ChooseTicks(row.range, row.room, row.axis->Measure());
        EXPECT_DOUBLE_EQ(ticks.Step, row.step);
        // The first tick is computed, so it may differ from the literal by a tiny fraction of a
        // step.
        EXPECT_NEAR(ticks.First, row.first, row.step * 1e-9);
        EXPECT_EQ(ticks.Count, row.count);
        EXPECT_TRUE(IsNiceStep(ticks.Step));
        ExpectSoundTicks(ticks, row.range, row.room, *row.axis);
    }
}

TEST(ChooseTicks, ShowsTheEndsWhenNoNiceStepGivesTwoLabels) {
    // Step 1 crowds "5", "6", "7" into 20 px; step 2 leaves only "6" inside.
    const AxisTicks ticks = ChooseTicks({5, 7}, 20, Bottom.Measure());
    // One-digit labels need 7 + 4 = 11 px and step 1 gives 10, so the range's own ends become the
    // ticks, 20 px apart.
    EXPECT_EQ(ticks, (AxisTicks{5, 2, 2}));
    ExpectSoundTicks(ticks, {5, 7}, 20, Bottom);
}

TEST(ChooseTicks, ShrinksToFewerLabelsOnlyWhenTwoCannotFit) {
    const struct {
        const char* name;
        AxisRange range;
        double room;
        AxisTicks expected;
    } cases[] = {
        {"OneLabelInTheMiddle", {5, 7}, 9, {6, 2, 1}},
        {"NoRoomForAnyLabel", {5, 7}, 5, {}},
        {"ZeroWidthOneTick", {3, 3}, 480, {3, 1, 1}},
        {"NoRoom", {5, 7}, 0, {}},
        {"Reversed", {7, 5}, 480, {}},
        {"Unbounded", {0, std::numeric_limits<double>::infinity()}, 480, {}},
        {"NaN", {std::nan(""), 1}, 480, {}},
    };
    // With 9 px the two ends are too close as well, so a single 7 px label goes in the middle;
    // with 5 px not even that fits. Ranges that are reversed or not finite give the empty result.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ChooseTicks(row.range, row.room, Bottom.Measure()), row.expected);
    }
}

TEST(ChooseTicks, WiderLabelsInsideTheRangePushTheStepUp) {
    // The end labels "0" and "1" are short; "0.25" is four times as wide.
    // A choice made from the ends alone would let the middle labels collide.
    const AxisTicks ticks = ChooseTicks({0, 1}, 300, Bottom.Measure());
    // At step 0.1 the ticks lie 30 px apart: enough for "0" and "1", which need 11 px, but not for
    // "0.1" and "0.2", which need 31.5 px.
    ExpectSoundTicks(ticks, {0, 1}, 300, Bottom);
    // The helper's loops check nothing when there are no ticks, so the count is tested separately.
    EXPECT_GE(ticks.Count, 2);
}

TEST(ChooseTicks, DeepZoomStopsAtTheLabelResolution) {
    const double resolution = AxisValueResolution(LeftAxis);
    const AxisRange range{0.1234, 0.1238};

    // Left to itself the step would go below what four decimals can show.
    const AxisTicks unfloored = ChooseTicks(range, 480, Left.Measure());
    // Here 0.00002 already spans 24 px, so spacing alone allows a step whose neighbouring labels
    // both round to "0.1234".
    EXPECT_LT(unfloored.Step, resolution);
    EXPECT_EQ(Left.Label(unfloored.At(0)), Left.Label(unfloored.At(1)));

    const AxisTicks floored = ChooseTicks(range, 480, Left.Measure(), resolution);
    EXPECT_DOUBLE_EQ(floored.Step, resolution);
    EXPECT_EQ(floored.Count, 5);
    EXPECT_EQ(Left.Label(floored.At(0)), "0.1234");
    EXPECT_EQ(Left.Label(floored.At(4)), "0.1238");
    ExpectSoundTicks(floored, range, 480, Left);

    // Zoomed in below the resolution, the view is widened to two steps.
    const AxisRange deeper = WidenToAtLeast({1.00001, 1.00003}, 2 * resolution);
    const AxisTicks widened = ChooseTicks(deeper, 480, Left.Measure(), resolution);
    // A range two steps wide contains at least two multiples of the step wherever it lies: 0.99992
    // to 1.00012 holds 1 and 1.0001.
    EXPECT_GE(widened.Count, 2);
    ExpectSoundTicks(widened, deeper, 480, Left);
}

TEST(ChooseTicks, StepsStayAboveWhatDoublesCanTellApart) {
    // 1e15 carries 0.125 per ulp: a nice step of 1 would give repeated ticks.
    const AxisRange range{1e15, 1e15 + 100};
    const AxisTicks ticks = ChooseTicks(range, 480, Left.Measure());
    // With fewer than two ticks the loop below would compare nothing and pass.
    ASSERT_GE(ticks.Count, 2);
    for (int i = 0; i + 1 < ticks.Count; ++i) {
        EXPECT_LT(ticks.At(i), ticks.At(i + 1));
    }
}

TEST(AxisTicks, ATickNextToZeroIsExactlyZero) {
    // -0.3 + 3 * 0.1 is 5.55e-17 in doubles.
    const AxisTicks ticks{-0.3, 0.1, 7};
    EXPECT_EQ(ticks.At(3), 0.0);
    // Negative zero compares equal to 0.0, so the sign needs its own check; a label could
    // otherwise show it.
    EXPECT_FALSE(std::signbit(ticks.At(3)));
    // In doubles 3 * 0.1 is 0.30000000000000004, so this start cancels it exactly, where the one
    // above leaves a remainder.
    const AxisTicks below{-0.30000000000000004, 0.1, 7};
    EXPECT_FALSE(std::signbit(below.At(3)));
    EXPECT_EQ(Left.Label(ChooseTicks({-0.3, 0.3}, 480, Left.Measure()).At(6)), "0");
}

} // namespace
