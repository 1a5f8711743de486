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

} // namespace
