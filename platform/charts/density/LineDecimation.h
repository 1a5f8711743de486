#pragma once

#include "platform/charts/density/PixelGeometry.h"
#include "platform/charts/density/PointViews.h"
#include "platform/charts/density/SummaryPyramid.h"
#include "platform/charts/math/ChartTransform.h"

#include <QPointF>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

/// The most points in one Polyline. Qt's raster stroker slows down far faster
/// than the point count on a long polyline that crosses itself (a dense
/// column's span does, over and over), while short pieces stay linear.
inline constexpr std::size_t MaxPolylinePoints = 32;

/// The points of one line series as drawing reads them; views, never copies.
struct SeriesData {
    XView X;                                 // data units, sorted ascending
    YView Y;                                 // data units, one per x
    ColorView Colors;                        // 0x00BBGGRR per point, or empty for SeriesColor
    std::uint32_t SeriesColor = 0;           // 0x00BBGGRR, for every point when Colors is empty
    const SummaryPyramid* Pyramid = nullptr; // built over Y (and Colors), or null
};

/// One stroke of the line: consecutive pixel positions joined in one colour.
/// A stroke that continues the previous one starts at its last point.
struct Polyline {
    std::uint32_t Color = 0;     // 0x00BBGGRR
    std::vector<QPointF> Points; // pixels, 2 to MaxPolylinePoints of them
};

/// The index range [first, last) of the points whose x lies in [xMin, xMax],
/// widened by one point on each side, so that the segments leaving the view
/// are drawn too. Binary search, O(log n). Empty for no points; when every
/// point lies on one side, the one point nearest the view.
std::pair<std::size_t, std::size_t> VisibleIndexRange(const XView& x, double xMin, double xMax);

/// What to draw for the line of `data` through `view`: polylines, each of
/// one colour, in point order, to be drawn one by one with the line's pen. The segment that ends at
/// point i has point i's colour. Where several points share a half-pixel column and the segments
/// among them share a colour, that column is drawn as its vertical span, from its first point to
/// its extremes and on to its last point, instead of every segment; the segments between columns
/// are exact, and so is a column holding a colour change. Half-pixel columns keep the picture of a
/// stroke drawn without antialiasing the same as the full drawing's. Segments are clipped to the
/// plot rectangle grown by ClipMarginPixels. With a pyramid of matching size the cost is O(columns
/// * log n) whatever the number of points in view; without one, O(points in view).
std::vector<Polyline> DecimateLine(const SeriesData& data, const ChartTransform& view);

/// The centres (pixel + 0.5) of the pixels holding the points of `data` in
/// `view`, each pixel once, ordered by the last point that falls in it, so
/// that drawing one marker at each, in order, paints exactly what drawing a
/// marker at every point's pixel centre would. Pixels further than
/// ClipMarginPixels outside the plot are left out. With a pyramid of
/// matching size the cost grows with the pixels holding markers, not with the
/// points; without one, O(points in view).
std::vector<QPointF> MarkerPositions(const SeriesData& data, const ChartTransform& view);
