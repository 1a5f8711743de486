/*
 * Checks the range arithmetic behind an axis: turning scanned extents into a drawable range,
 * moving between two ranges frame by frame, adding pixel margins and enforcing a least width. The
 * functions take and return plain ranges and share no state, so each test stands alone.
 */
#include "platform/charts/math/AxisRange.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

struct AutoCase {
    const char* name;
    double lo;
    double hi;
    AxisRange expected;
};

TEST(AutoRange, KeepsRealExtentsAndWidensFlatOnes) {
    const AutoCase cases[] = {
        {"RealExtentUnchanged", 5, 7, {5, 7}},
        {"IntegerExtremes", -2147483648.0, 2147483647.0, {-2147483648.0, 2147483647.0}},
        {"OnePointCentred", 5, 5, {4, 6}},
        {"AllZero", 0, 0, {-1, 1}},
        {"NegativeFlat", -3, -3, {-4, -2}},
        // +-1 would vanish in rounding at this size; the relative part keeps a width.
        {"HugeFlatStillWide", 1e20, 1e20, {1e20 - 1e14, 1e20 + 1e14}},
        {"EmptyScan", Inf, -Inf, NoDataRange},
        {"ReversedMeansNoData", 2, 1, NoDataRange},
        {"NaN", std::nan(""), 1, NoDataRange},
    };
    for (const AutoCase& row : cases) {
        SCOPED_TRACE(row.name);
        const AxisRange range = AutoRange(row.lo, row.hi);
        EXPECT_DOUBLE_EQ(range.Min, row.expected.Min);
        EXPECT_DOUBLE_EQ(range.Max, row.expected.Max);
        // This holds for the no-data rows too, so a drawable range has a width that can be divided
        // by.
        EXPECT_LT(range.Min, range.Max);
    }
}

TEST(InterpolateRange, EightFramesMoveEvenlyAndEndExactly) {
    // Ends chosen so that from + (to - from) * 1 is not bit-equal to `to`.
    const AxisRange from{0.1, 1e9 + 0.3};
    const AxisRange to{-7.7, 0.7};
    AxisRange previous = from;
    for (int step = 1; step <= 8; ++step) {
        SCOPED_TRACE(step);
        const AxisRange frame = InterpolateRange(from, to, step, 8);
        // Both ends of the target lie below those of the start, so each frame must lower both.
        // Step 1 of 8 takes Min from 0.1 to 0.1 - 7.8 / 8 = -0.875.
        EXPECT_LT(frame.Min, previous.Min);
        EXPECT_LT(frame.Max, previous.Max);
        EXPECT_NEAR(frame.Min, from.Min + (to.Min - from.Min) * step / 8, 1e-12);
        previous = frame;
    }
    // These comparisons are exact. A step past the last stays on the target, and a count of 0 goes
    // straight there instead of dividing by zero.
    EXPECT_EQ(InterpolateRange(from, to, 8, 8), to);
    EXPECT_EQ(InterpolateRange(from, to, 0, 8), from);
    EXPECT_EQ(InterpolateRange(from, to, 12, 8), to);
    EXPECT_EQ(InterpolateRange(from, to, 1, 0), to);
}

TEST(InflateRange, LeavesTheMarginInPixelsAtBothEnds) {
    // 100 units over 400 px with 20 px margins: the data gets 360 px,
    // so each margin is 100 * 20 / 360 units.
    const AxisRange inflated = InflateRange({0, 100}, 400, 20);
    EXPECT_DOUBLE_EQ(inflated.Min, -100.0 * 20 / 360);
    EXPECT_DOUBLE_EQ(inflated.Max, 100 + 100.0 * 20 / 360);
    // The inflated width is about 111.11 units, so 3.6 px per unit turn the 5.56 unit margin back
    // into 20 px.
    const double pixelsPerUnit = 400 / (inflated.Max - inflated.Min);
    EXPECT_NEAR((0 - inflated.Min) * pixelsPerUnit, 20, 1e-9);

    // A flat range has no scale to convert pixels with, and two 20 px margins leave nothing of 30
    // px; both come back unchanged.
    EXPECT_EQ(InflateRange({3, 3}, 400, 20), (AxisRange{3, 3}));
    EXPECT_EQ(InflateRange({0, 100}, 30, 20), (AxisRange{0, 100}));
}

TEST(WidenToAtLeast, GrowsNarrowRangesAroundTheirCentre) {
    const AxisRange widened = WidenToAtLeast({1, 1.0001}, 1);
    // The centre 1.00005 stays put and half the least width goes to each side.
    EXPECT_DOUBLE_EQ(widened.Min, 0.50005);
    EXPECT_DOUBLE_EQ(widened.Max, 1.50005);
    EXPECT_EQ(WidenToAtLeast({-5, 5}, 1), (AxisRange{-5, 5}));
}

} // namespace
