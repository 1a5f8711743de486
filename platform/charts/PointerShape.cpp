/*
 * Builds marker outlines around the origin, within -1 to 1 on both axes and with y pointing down
 * as in Qt, so that one path can be scaled to a marker's size. The stroke test must agree with the
 * shapes built here: a new style made of bare lines belongs in both functions.
 */
#include "platform/charts/PointerShape.h"

#include <QPolygonF>
#include <cmath>
#include <numbers>

QPainterPath UnitPointerShape(TSeriesPointer::TSeriesPointerStyle style) {
    QPainterPath path;
    switch (style) {
    case TSeriesPointer::psRectangle:
        path.addRect(QRectF(-1, -1, 2, 2));
        break;
    case TSeriesPointer::psCircle:
        path.addEllipse(QPointF(0, 0), 1, 1);
        break;
    case TSeriesPointer::psTriangle:
        // addPolygon leaves the subpath open, so the first point is repeated to close the outline.
        path.addPolygon(QPolygonF({{0, -1}, {1, 1}, {-1, 1}, {0, -1}}));
        break;
    case TSeriesPointer::psDownTriangle:
        path.addPolygon(QPolygonF({{-1, -1}, {1, -1}, {0, 1}, {-1, -1}}));
        break;
    case TSeriesPointer::psDiamond:
        path.addPolygon(QPolygonF({{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}}));
        break;
    case TSeriesPointer::psCross:
        // Two separate lines enclose no area, so a brush fill would show nothing.
        path.moveTo(-1, 0);
        path.lineTo(1, 0);
        path.moveTo(0, -1);
        path.lineTo(0, 1);
        break;
    case TSeriesPointer::psDiagCross:
        path.moveTo(-1, -1);
        path.lineTo(1, 1);
        path.moveTo(-1, 1);
        path.lineTo(1, -1);
        break;
    case TSeriesPointer::psStar: {
        // Five points, the first straight up, with the inner corners at the
        // radius that makes the edges line up as in a drawn star.
        constexpr int Corners = 10;
        constexpr double Inner = 0.382;
        QPolygonF star;
        // Runs to 10 inclusive: the last corner falls on the first and closes the star.
        for (int i = 0; i <= Corners; ++i) {
            // Steps of 36 degrees from straight up: i = 1 gives -54 degrees at radius 0.382, about
            // (0.22, -0.31).
            const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            const double radius = i % 2 == 0 ? 1.0 : Inner;
            star << QPointF(radius * std::cos(angle), radius * std::sin(angle));
        }
        path.addPolygon(star);
        break;
    }
    case TSeriesPointer::psSmallDot:
        path.addRect(QRectF(-0.5, -0.5, 1, 1));
        break;
    }
    return path;
}

bool PointerShapeIsStroke(TSeriesPointer::TSeriesPointerStyle style) {
    return style == TSeriesPointer::psCross || style == TSeriesPointer::psDiagCross;
}
