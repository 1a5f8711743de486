#include "platform/charts/density/PixelGeometry.h"

#include "platform/charts/math/ChartTransform.h"

#include <QRectF>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Ordinary positions pass unchanged; far and infinite ones stop at the bound,
// where floor still gives an exact whole number.
TEST(PixelGeometry, ClampKeepsPositionsExactAndFinite) {
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    const struct {
        double pixel;
        double clamped;
    } cases[] = {
        {12.75, 12.75},  {-3.5, -3.5},     {1e15, 1e15},       {3e15, 1e15},
        {-7e300, -1e15}, {Infinity, 1e15}, {-Infinity, -1e15},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClampPixel(c.pixel), c.clamped) << c.pixel;
        EXPECT_EQ(std::floor(ClampPixel(c.pixel)) + 1, std::floor(ClampPixel(c.pixel) + 1))
            << c.pixel;
    }
}

TEST(PixelGeometry, ClipBoxIsThePlotGrownByTheMarginOnEverySide) {
    const ChartTransform view(QRectF(40, 10, 300, 200), {0, 1}, {0, 1});
    EXPECT_EQ(ClipBox(view), QRectF(40 - ClipMarginPixels, 10 - ClipMarginPixels,
                                    300 + 2 * ClipMarginPixels, 200 + 2 * ClipMarginPixels));
}

// Qt moves a stroke's outline to the nearest 1/64 pixel, a half step up:
// the grid's rule on both sides of each half step.
TEST(PixelGeometry, OnOutlineGridRoundsToTheNearestStepHalfUp) {
    constexpr double Step = 1.0 / 64;
    constexpr double Hair = 1e-9;
    const struct {
        double pixel;
        double moved;
    } cases[] = {
        {10.5 - Step / 2 - Hair, 10.5 - Step},
        {10.5 - Step / 2, 10.5},
        {10.5, 10.5},
        {10.5 + Step / 2 - Hair, 10.5},
        {10.5 + Step / 2, 10.5 + Step},
        {-3 - Step / 2, -3},
        {-3 - Step / 2 - Hair, -3 - Step},
        {1e15, 1e15},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OnOutlineGrid(c.pixel), c.moved) << c.pixel;
    }
}

} // namespace
