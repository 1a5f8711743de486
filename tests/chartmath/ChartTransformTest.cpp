/*
 * Checks the arithmetic that turns plot values into widget pixels and back, and the axis ranges
 * that a zoom or a scroll derives from it. Most cases share one view with round scales, so
 * expected values can be worked out by hand. The inverse is instead tried on random points over
 * ranges of very different size.
 */
#include "platform/charts/math/ChartTransform.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

// 800 x 400 plot at (10, 20): 8 px per x unit, 4 px per y unit.
ChartTransform View() {
    return {{10, 20, 800, 400}, {0, 100}, {-50, 50}};
}

TEST(ChartTransform, MapsRangeEndsToPlotEdgesWithYUpwards) {
    EXPECT_EQ(View().PlotToPixels(0, -50), QPointF(10, 420));
    EXPECT_EQ(View().PlotToPixels(100, 50), QPointF(810, 20));
    // x is 10 + 25 * 8 = 210; y counts down from the top, 20 + (50 - 0) * 4 = 220.
    EXPECT_EQ(View().PlotToPixels(25, 0), QPointF(210, 220));
    EXPECT_EQ(View().PixelsToPlot({210, 120}), QPointF(25, 25));
}

TEST(ChartTransform, InverseIsExactAtEveryScale) {
    const struct {
        const char* name;
        AxisRange x;
        AxisRange y;
    } cases[] = {
        {"TenMillionPoints", {0, 9999999}, {-2147483648.0, 2147483647.0}},
        {"DeepZoomFarFromZero", {4e6, 4e6 + 1e-3}, {1.00001, 1.00003}},
        {"Tiny", {1e-12, 3e-12}, {-1e-9, 1e-9}},
        {"Negative", {-1e5, -2e4}, {-7, -3}},
    };
    std::mt19937_64 random(7);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const ChartTransform view({40, 12, 777, 455}, row.x, row.y);
        std::uniform_real_distribution<double> xs(row.x.Min, row.x.Max);
        std::uniform_real_distribution<double> ys(row.y.Min, row.y.Max);
        for (int i = 0; i < 1000; ++i) {
            const double x = xs(random);
            const double y = ys(random);
            const QPointF back = view.PixelsToPlot(view.PlotToPixels(x, y));
            // The tolerance scales with the range. In DeepZoomFarFromZero it is 1e-12, finer than
            // the spacing of doubles near 4e6 (about 5e-10), so x must come back bit for bit.
            EXPECT_LE(std::abs(back.x() - x), 1e-9 * (row.x.Max - row.x.Min));
            EXPECT_LE(std::abs(back.y() - y), 1e-9 * (row.y.Max - row.y.Min));
        }
    }
}

TEST(ChartTransform, FlatAxisMapsToItsLowEndWithoutNaN) {
    const ChartTransform view({10, 20, 800, 400}, {5, 5}, {1, 3});
    EXPECT_EQ(view.XToPixel(5), 10);
    EXPECT_EQ(view.XToPixel(1e9), 10);
    EXPECT_EQ(view.PixelToX(500), 5);
    // A plot without size has no scale to divide by: values land on its corner, pixels on the
    // range minimums.
    const ChartTransform noRoom({10, 20, 0, 0}, {0, 1}, {0, 1});
    EXPECT_EQ(noRoom.PlotToPixels(0.5, 0.5), QPointF(10, 20));
    EXPECT_EQ(noRoom.PixelsToPlot({99, 99}), QPointF(0, 0));
}

TEST(ZoomedRanges, CoverTheDraggedRectangleInAnyDirection) {
    const std::pair<AxisRange, AxisRange> expected{{25, 50}, {-25, 25}};
    EXPECT_EQ(ZoomedRanges(View(), QRectF(QPointF(210, 120), QPointF(410, 320))), expected);
    // Dragged from bottom right to top left: Qt gives a negative size.
    EXPECT_EQ(ZoomedRanges(View(), QRectF(QPointF(410, 320), QPointF(210, 120))), expected);
}

TEST(ScrolledRanges, ContentFollowsTheMouse) {
    // 80 px right is 10 x units; 40 px up is 10 y units.
    const auto [x, y] = ScrolledRanges(View(), {80, -40});
    EXPECT_EQ(x, (AxisRange{-10, 90}));
    EXPECT_EQ(y, (AxisRange{-60, 40}));
    const ChartTransform after(View().PlotRect(), x, y);
    // (30, 5) moves from (250, 200) to (330, 160).
    EXPECT_EQ(after.PlotToPixels(30, 5), View().PlotToPixels(30, 5) + QPointF(80, -40));
}

} // namespace
