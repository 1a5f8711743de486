#include "platform/charts/math/ChartTransform.h"

#include <algorithm>

namespace {

// Both factors of one axis, or zeros when the axis cannot be mapped.
std::pair<double, double> Scales(double pixels, AxisRange range) {
    const double width = range.Max - range.Min;
    if (!(width > 0) || !(pixels > 0)) {
        return {0, 0};
    }
    return {pixels / width, width / pixels};
}

} // namespace

ChartTransform::ChartTransform(QRectF plotRect, AxisRange x, AxisRange y)
    : plotRect_(plotRect), x_(x), y_(y) {
    std::tie(xPixelsPerUnit_, xUnitsPerPixel_) = Scales(plotRect.width(), x);
    std::tie(yPixelsPerUnit_, yUnitsPerPixel_) = Scales(plotRect.height(), y);
}

QPointF ChartTransform::PlotToPixels(double x, double y) const {
    return {XToPixel(x), YToPixel(y)};
}

QPointF ChartTransform::PixelsToPlot(QPointF pixel) const {
    return {PixelToX(pixel.x()), PixelToY(pixel.y())};
}

double ChartTransform::PixelToX(double px) const {
    return x_.Min + (px - plotRect_.left()) * xUnitsPerPixel_;
}

double ChartTransform::PixelToY(double py) const {
    return y_.Min + (plotRect_.bottom() - py) * yUnitsPerPixel_;
}

std::pair<AxisRange, AxisRange> ZoomedRanges(const ChartTransform& view, QRectF pixelRect) {
    const QRectF r = pixelRect.normalized();
    const double x1 = view.PixelToX(r.left());
    const double x2 = view.PixelToX(r.right());
    const double y1 = view.PixelToY(r.top());
    const double y2 = view.PixelToY(r.bottom());
    return {{std::min(x1, x2), std::max(x1, x2)}, {std::min(y1, y2), std::max(y1, y2)}};
}

std::pair<AxisRange, AxisRange> ScrolledRanges(const ChartTransform& view, QPointF pixelDelta) {
    // The shift in data units is the difference of two mapped pixels, so it
    // carries the same scale as everything else drawn in this view.
    const double dx = view.PixelToX(pixelDelta.x()) - view.PixelToX(0);
    const double dy = view.PixelToY(pixelDelta.y()) - view.PixelToY(0);
    const AxisRange x = view.XRange();
    const AxisRange y = view.YRange();
    return {{x.Min - dx, x.Max - dx}, {y.Min - dy, y.Max - dy}};
}
