#pragma once

#include "platform/charts/density/LineDecimation.h"

#include <vector>

class ChartTransform;
class MarkerCover;

/// The part of the line of `data` in `view` that the markers of `cover` (of
/// the same data and view) do not hide, `width` pixels of the view wide, on
/// a device with `ratio` device pixels to each of the view's: polylines to
/// be stroked one by one with the line's pen and spans to fill, in device
/// pixels of ScaledView(view, ratio), and each segment cut to that view's
/// clip box first (ClipSegment), as DecimateLine cuts its own. Drawing them
/// and then the markers paints, inside the plot, what stroking every
/// segment so cut and then drawing every marker paints; only where a dense
/// column is filled as its span (DecimateLine) may a pixel differ, and then
/// by at most one. Segments among the points of a steady column lie under
/// its markers and are never looked at; other columns are drawn as
/// DecimateLine draws them, and every piece whose pixels the markers cover
/// is left out. So the cost follows the columns that the line shows
/// through, not the points.
LineDrawing UncoveredLine(const SeriesData& data, const ChartTransform& view,
                          const MarkerCover& cover, double width, int ratio = 1);
