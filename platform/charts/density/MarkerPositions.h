#pragma once

#include "platform/charts/density/SeriesData.h"

#include <QPointF>
#include <vector>

class ChartTransform;

/// The centres (pixel + 0.5) of the pixels holding the points of `data` in
/// `view`, each pixel once, ordered by the last point that falls in it, so
/// that drawing one marker at each, in order, paints exactly what drawing a
/// marker at every point's pixel centre would. Pixels further than
/// ClipMarginPixels outside the plot are left out. With a pyramid of
/// matching size the cost grows with the pixels holding markers, not with the
/// points; otherwise, O(points in view).
std::vector<QPointF> MarkerPositions(const SeriesData& data, const ChartTransform& view);
