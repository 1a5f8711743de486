#pragma once

#include "platform/charts/density/LineDecimation.h"

#include <vector>

class ChartTransform;
class MarkerCover;

/// The part of the line of `data` in `view` that the markers of `cover` do
/// not hide, as polylines to be drawn one by one with the line's pen, `width`
/// pixels wide, and spans to fill, before the markers: drawing them and then the markers paints
/// the same as drawing the whole line and then the markers. Segments among
/// the points of a steady column lie under its markers and are never looked
/// at; other columns are drawn as DecimateLine draws them, and every piece
/// whose pixels the markers cover is left out. So the cost follows the
/// columns that the line shows through, not the points.
LineDrawing UncoveredLine(const SeriesData& data, const ChartTransform& view,
                          const MarkerCover& cover, int width);
