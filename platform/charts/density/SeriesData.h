#pragma once

#include "platform/charts/density/PixelGeometry.h"
#include "platform/charts/density/PointViews.h"
#include "platform/charts/density/SummaryPyramid.h"
#include "platform/charts/math/ChartTransform.h"

#include <QPointF>
#include <QRectF>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

// What every drawing step reads: the points of a series, and which of them
// lie in or near the view.

/// The points of one line series as drawing reads them; views, never copies.
struct SeriesData {
    XView X;                                 // data units
    YView Y;                                 // data units, one per x
    ColorView Colors;                        // 0x00BBGGRR per point, or empty for SeriesColor
    std::uint32_t SeriesColor = 0;           // 0x00BBGGRR, for every point when Colors is empty
    const SummaryPyramid* Pyramid = nullptr; // built over Y (and Colors), or null
    // x never falls from one point to the next and every x and y is a
    // number, so that the points near the view and those of a pixel column
    // can be found by search; otherwise every point is walked, and one that
    // is not a number breaks the line.
    bool Ordered = true;

    /// The summary pyramid when it can serve these points: it indexes them
    /// all, they are ordered, and it holds their colours where they have
    /// their own; null otherwise. Every painter asks this one question.
    const SummaryPyramid* ServingPyramid() const {
        if (Pyramid == nullptr || !Ordered || Pyramid->Size() != Y.size() ||
            (!Colors.empty() && !Pyramid->HasColors())) {
            return nullptr;
        }
        return Pyramid;
    }

    /// Whether point i has a value for both x and y.
    bool Finite(std::size_t i) const { return std::isfinite(X[i]) && std::isfinite(Y[i]); }

    /// The colour of point i, 0x00BBGGRR.
    std::uint32_t ColorAt(std::size_t i) const { return Colors.empty() ? SeriesColor : Colors[i]; }
    /// Where point i lies on `view`, brought inside PixelBound.
    QPointF PixelAt(const ChartTransform& view, std::size_t i) const {
        return {ClampPixel(view.XToPixel(X[i])), ClampPixel(view.YToPixel(Y[i]))};
    }
};

/// The index range [first, last) of the points whose x lies in [xMin, xMax],
/// widened by one point on each side, so that the segments leaving the view
/// are drawn too. Binary search, O(log n). Empty for no points; when every
/// point lies on one side, the one point nearest the view.
std::pair<std::size_t, std::size_t> VisibleIndexRange(const XView& x, double xMin, double xMax);

/// The points within the clip box `box`'s columns of `view`, and one beyond
/// on each side: a marker or line just outside the axis range still reaches
/// into the plot. Points in no order are all looked at.
std::pair<std::size_t, std::size_t> PointsInBox(const SeriesData& data, const ChartTransform& view,
                                                const QRectF& box);
