#pragma once

#include "platform/charts/TSeriesPointer.h"

#include <QPainterPath>

/// The outline of a marker style on the unit square [-1, 1] x [-1, 1], y
/// downwards; scaled by the marker's half-sizes and moved to each point when
/// drawn. Cross styles are open strokes, the others closed areas.
QPainterPath UnitPointerShape(TSeriesPointer::TSeriesPointerStyle style);

/// Whether the style is drawn with its pen only (the crosses), so has no fill.
bool PointerShapeIsStroke(TSeriesPointer::TSeriesPointerStyle style);
