#pragma once

#include <QPointF>
#include <QRectF>
#include <optional>
#include <utility>

/// The part of the segment from `a` to `b` (pixels) that lies inside `box`,
/// or nothing when the segment misses it. An end inside the box comes back
/// bit for bit, so segments that joined still join. A cut end lies on the
/// box's edge, exactly on the edge's own coordinate, and along the edge where
/// the true segment crosses it to within a few units in the last place: the
/// division is carried in twice the precision of a double, so ends as far
/// out as PixelBound still give the crossing to about 1e-15 pixels, and the
/// piece kept strokes the same pixels inside the box as the whole segment
/// would with unlimited coordinates. This is what every segment of a line
/// is cut by before it is stroked: Qt's rasteriser misplaces a segment whose
/// ends lie tens of thousands of pixels away.
std::optional<std::pair<QPointF, QPointF>> ClipSegment(QPointF a, QPointF b, const QRectF& box);
