#pragma once

#include "platform/charts/math/ChartTransform.h"

#include <QRect>
#include <QRectF>
#include <algorithm>
#include <cmath>

/// Geometry further than this outside the plot rectangle, in pixels, is cut
/// away: no line or marker reaching that far can touch the plot.
inline constexpr double ClipMarginPixels = 16;

/// Pixel positions are kept inside this bound: it is far outside any plot, so
/// the clipped picture is unchanged, and integer-valued doubles stay exact.
inline constexpr double PixelBound = 1e15;

/// A pixel position brought inside PixelBound, so that floor and the row and
/// column arithmetic stay exact whatever the data (infinities included).
inline double ClampPixel(double pixel) {
    return std::clamp(pixel, -PixelBound, PixelBound);
}

/// The plot rectangle grown by ClipMarginPixels on every side: what drawing
/// looks at.
inline QRectF ClipBox(const ChartTransform& view) {
    return view.PlotRect().adjusted(-ClipMarginPixels, -ClipMarginPixels, ClipMarginPixels,
                                    ClipMarginPixels);
}

/// The whole pixels that the clip box overlaps.
inline QRect ClipPixels(const ChartTransform& view) {
    return ClipBox(view).toAlignedRect();
}

/// The pixel column that x lies in on `view`.
inline double ColumnOf(const ChartTransform& view, double x) {
    return std::floor(ClampPixel(view.XToPixel(x)));
}

/// The pixel row that y lies in on `view`.
inline double RowOf(const ChartTransform& view, double y) {
    return std::floor(ClampPixel(view.YToPixel(y)));
}
