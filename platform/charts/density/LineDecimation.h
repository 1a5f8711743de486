#pragma once

#include "platform/charts/density/PixelGeometry.h"
#include "platform/charts/density/SeriesData.h"
#include "platform/charts/math/ChartTransform.h"

#include <QPointF>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

/// The most points in one Polyline. Qt's raster stroker slows down far faster
/// than the point count on a long polyline that crosses itself (a dense
/// column's span does, over and over), while short pieces stay linear.
inline constexpr std::size_t MaxPolylinePoints = 32;

/// One stroke of the line: consecutive pixel positions joined in one colour.
/// A stroke that continues the previous one starts at its last point.
struct Polyline {
    std::uint32_t Color = 0;     // 0x00BBGGRR
    std::vector<QPointF> Points; // pixels, 2 to MaxPolylinePoints of them
};

/// Pixels of the line filled as they are instead of stroked: one pixel
/// column of the vertical stroke through a dense half-pixel column. Filling
/// a tall stretch costs one call where stroking it costs a rasterised span
/// per row, and dense data is made of tall stretches.
struct LineSpan {
    QRect Pixels;            // one pixel column wide
    std::uint32_t Color = 0; // 0x00BBGGRR
    std::size_t Before = 0;  // polylines to draw before this span
};

/// What to draw for a line: polylines to stroke with the line's pen and spans
/// to fill in its colour, in the order that Before gives.
struct LineDrawing {
    std::vector<Polyline> Lines;
    std::vector<LineSpan> Spans;
    bool empty() const { return Lines.empty() && Spans.empty(); }

    /// Calls `span(s)` and `line(l)` for every span and polyline, in the
    /// order they are to be drawn.
    template <class Span, class Line> void ForEachInOrder(Span span, Line line) const {
        std::size_t next = 0;
        const auto spansBefore = [&](std::size_t lines) {
            for (; next < Spans.size() && Spans[next].Before <= lines; ++next) {
                span(Spans[next]);
            }
        };
        for (std::size_t i = 0; i < Lines.size(); ++i) {
            spansBefore(i);
            line(Lines[i]);
        }
        spansBefore(Lines.size());
    }
};

/// The pixels that a stroke `width` pixels wide with round ends, drawn
/// without antialiasing from `top` to `bottom` (pixels, top above bottom),
/// covers inside `bounds`, one rectangle per pixel column, left to right,
/// with the stroke's body taken as vertical at x = `centre`: the columns
/// whose centre lies within half the width of it, from the row of `top`
/// to that of `bottom`, each end rounded about its own point. With both
/// ends at x = `centre` that is Qt's vertical stroke, but that a pixel at a
/// round end may differ: Qt draws the round cap as curves that fall a hair
/// inside its circle.
template <class Out>
void VerticalStrokePixels(double centre, QPointF top, QPointF bottom, double width,
                          const QRect& bounds, Out out);

/// What to draw for the line of `data` through `view`, `width` pixels wide:
/// polylines, each of one colour, in point order, to be drawn one by one
/// with the line's pen, and spans to fill between them, all in the view's
/// pixels (a device's, for a view scaled to it). The segment that ends at
/// point i has point i's colour. Every segment is cut to the view's clip box
/// (ClipBox, ClipSegment) before it is handed out, so that no coordinate
/// reaches Qt's limits: inside the plot a polyline strokes what the whole
/// segment would. Where several points share a half-pixel column and the
/// segments among them share a colour, that column is drawn as the vertical
/// stroke from its highest to its lowest point, filled as spans
/// (VerticalStrokePixels), instead of every segment. Half-pixel columns are
/// taken on Qt's outline grid (OnOutlineGrid), where Qt's stroke decides
/// which pixel pair a point's stroke fills, so such a column fills the
/// pixel columns that stroking its segments fills; its ends, round about
/// its extremes, may differ by a pixel from Qt's own round caps. The
/// segments between columns are exact, less what the spans of two
/// neighbouring columns already cover, and so is a column holding a colour
/// change. So every pixel of the picture lies within a pixel of the cut
/// segments' stroke and back. For ordered data with a pyramid of matching
/// size the cost is O(columns * log n) whatever the number of points in
/// view; otherwise O(points in view).
LineDrawing DecimateLine(const SeriesData& data, const ChartTransform& view, double width);

template <class Out>
void VerticalStrokePixels(double centre, QPointF top, QPointF bottom, double width,
                          const QRect& bounds, Out out) {
    // A pixel is drawn when its centre lies inside the stroke: within half
    // the width of the segment.
    const double reach = width / 2;
    const auto beyond = [reach](double column, double x) {
        const double dx = std::abs(column + 0.5 - x);
        return dx < reach ? std::sqrt(reach * reach - dx * dx) : 0.0;
    };
    const double rowMin = bounds.top();
    const double rowMax = bounds.bottom();
    // Within the bounds, so small enough for int whatever the centre.
    const double from = std::max(std::floor(centre - reach), static_cast<double>(bounds.left()));
    const double to = std::min(std::ceil(centre + reach), bounds.right() + 1.0);
    if (!(from < to)) {
        return;
    }
    for (int pixel = static_cast<int>(from); pixel < static_cast<int>(to); ++pixel) {
        const double column = pixel;
        if (std::abs(column + 0.5 - centre) >= reach) {
            continue;
        }
        const double first = std::max(std::ceil(top.y() - beyond(column, top.x()) - 0.5), rowMin);
        const double last =
            std::min(std::floor(bottom.y() + beyond(column, bottom.x()) - 0.5), rowMax);
        if (first <= last) {
            out(QRect(pixel, static_cast<int>(first), 1, static_cast<int>(last - first) + 1));
        }
    }
}
