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

/// The same mapping as `view` on a device with `ratio` device pixels to each
/// of the view's: where the view's pixel is p, the device's is
/// ratio * p + offset.
inline ChartTransform ScaledView(const ChartTransform& view, double ratio, QPointF offset = {}) {
    const QRectF plot = view.PlotRect();
    return {QRectF(plot.topLeft() * ratio + offset, plot.size() * ratio), view.XRange(),
            view.YRange()};
}

/// The whole pixels that the clip box overlaps.
inline QRect ClipPixels(const ChartTransform& view) {
    return ClipBox(view).toAlignedRect();
}

/// The pixel column that x lies in on `view`.
inline double ColumnOf(const ChartTransform& view, double x) {
    return std::floor(ClampPixel(view.XToPixel(x)));
}

/// Qt's rasteriser places the outline of a stroke on a grid of this many
/// steps to the pixel: a stroke's pixels follow from its ends moved there.
inline constexpr double OutlineSteps = 64;

/// `pixel` moved to the nearest step of the outline grid, a half step up,
/// as Qt moves a stroke's outline: a stroke 2 pixels wide whose x lies 1/128
/// pixel left of a pixel's middle already fills the pixel pair to the right.
inline double OnOutlineGrid(double pixel) {
    return std::floor(pixel * OutlineSteps + 0.5) / OutlineSteps;
}

/// The pixel row that y lies in on `view`.
inline double RowOf(const ChartTransform& view, double y) {
    return std::floor(ClampPixel(view.YToPixel(y)));
}
