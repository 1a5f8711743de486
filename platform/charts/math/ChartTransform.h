#pragma once

#include "platform/charts/math/AxisRange.h"

#include <QPointF>
#include <QRectF>
#include <utility>

/// Maps data units to pixels for one plot rectangle and two axis ranges, and
/// back again. x grows to the right, y grows upwards: XRange().Min lands on
/// the rectangle's left edge, YRange().Min on its bottom edge (top + height).
/// The inverse is exact to within about 1e-9 of the range's width. An axis
/// with a zero-width range or a zero-length side maps every value to that
/// side's low end (left, bottom), and its inverse gives the range's Min.
class ChartTransform {
public:
    ChartTransform() = default;
    ChartTransform(QRectF plotRect, AxisRange x, AxisRange y);

    /// The pixel position of data point (x, y).
    QPointF PlotToPixels(double x, double y) const;
    /// The data point at a pixel position; the exact inverse of PlotToPixels.
    QPointF PixelsToPlot(QPointF pixel) const;
    /// The horizontal pixel position of data value x.
    double XToPixel(double x) const { return plotRect_.left() + (x - x_.Min) * xPixelsPerUnit_; }
    /// The vertical pixel position of data value y.
    double YToPixel(double y) const { return plotRect_.bottom() - (y - y_.Min) * yPixelsPerUnit_; }
    /// The data value at horizontal pixel position px.
    double PixelToX(double px) const;
    /// The data value at vertical pixel position py.
    double PixelToY(double py) const;

    QRectF PlotRect() const { return plotRect_; }
    AxisRange XRange() const { return x_; }
    AxisRange YRange() const { return y_; }

private:
    QRectF plotRect_;
    AxisRange x_;
    AxisRange y_;
    double xPixelsPerUnit_ = 0; // pixels per data unit along x
    double xUnitsPerPixel_ = 0; // its inverse, kept apart so the round trip stays exact
    double yPixelsPerUnit_ = 0;
    double yUnitsPerPixel_ = 0;
};

/// The ranges that a dragged pixel rectangle covers in `view`: both corners
/// mapped back to data, each axis ordered min/max whatever the drag
/// direction. A rectangle of zero width or height gives a zero-width range on
/// that axis; whether such a drag zooms at all is the caller's choice.
std::pair<AxisRange, AxisRange> ZoomedRanges(const ChartTransform& view, QRectF pixelRect);

/// The ranges after the content of `view` has been dragged by `pixelDelta`
/// (pixels, right and down positive): the content follows the mouse, so a
/// drag to the right lowers the x range and a drag downwards raises the y
/// range, each by the delta mapped to data units. Widths stay as they were.
std::pair<AxisRange, AxisRange> ScrolledRanges(const ChartTransform& view, QPointF pixelDelta);
