#include "platform/charts/density/SegmentClip.h"

#include "platform/charts/density/PixelGeometry.h"
#include "platform/charts/math/ChartTransform.h"

#include <QPointF>
#include <QRectF>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {

const QRectF Box(34, 14, 832, 512); // a plot of 800 x 480 grown by the clip margin

// Where the line through a and b has x = `x`, in extended precision, as the
// plain rule to hold the cut to.
long double YAt(QPointF a, QPointF b, double x) {
    const long double ax = a.x();
    const long double ay = a.y();
    return ay + (x - ax) * (static_cast<long double>(b.y()) - ay) /
                    (static_cast<long double>(b.x()) - ax);
}

long double XAt(QPointF a, QPointF b, double y) {
    return YAt(QPointF(a.y(), a.x()), QPointF(b.y(), b.x()), y);
}

// A cut end lies exactly on an edge, and on the true segment along it.
void ExpectOnTheSegmentAtAnEdge(QPointF end, QPointF a, QPointF b) {
    // A tenth of the 1/64 pixel that Qt's outline resolves; a plain double
    // cut of ends 1e15 pixels out misses by a tenth of a pixel.
    constexpr long double Tolerance = 1.0L / 640;
    if (end.x() == Box.left() || end.x() == Box.right()) {
        EXPECT_LE(std::fabs(YAt(a, b, end.x()) - end.y()), Tolerance) << end.x() << "," << end.y();
    } else if (end.y() == Box.top() || end.y() == Box.bottom()) {
        EXPECT_LE(std::fabs(XAt(a, b, end.y()) - end.x()), Tolerance) << end.x() << "," << end.y();
    } else {
        ADD_FAILURE() << "cut end " << end.x() << "," << end.y() << " on no edge";
    }
}

QPointF FarPixel(const ChartTransform& view, double x, double y) {
    return {ClampPixel(view.XToPixel(x)), ClampPixel(view.YToPixel(y))};
}

TEST(ClipSegment, CutEndsLieWhereTheTrueSegmentCrossesTheBox) {
    // The two int32 extremes with both axes zoomed to their limit, about
    // the middle of the segment between them: both ends some 1e15 px out.
    const ChartTransform limit(QRectF(50, 30, 800, 480), {0.4999, 0.5001},
                               {-1e-4 - 0.5, 1e-4 - 0.5});
    const struct {
        const char* name;
        QPointF a;
        QPointF b;
        bool keepsA; // a lies in the box and comes back as it is
        bool keepsB;
    } cases[] = {
        {"Int32ExtremesAtTheAxisLimit", FarPixel(limit, 0, INT32_MAX),
         FarPixel(limit, 1, INT32_MIN), false, false},
        {"NearVertical", {400.3, -1e15}, {400.3000001, 1e15}, false, false},
        {"NearHorizontal", {-1e15, 300.25}, {1e15, 300.2500001}, false, false},
        {"BothEndsOutsideSteep",
         {400 - 1e15, 250 - 1.37e15},
         {400 + 9e14, 250 + 1.233e15},
         false,
         false},
        {"BothEndsOutsideShallow",
         {400 + 1e15, 250 - 3.1e14},
         {400 - 7e14, 250 + 2.17e14},
         false,
         false},
        {"OneEndInside", {400.25, 250.5}, {3e14, -2e14}, true, false},
        {"OtherEndInside", {-3e14, 7e14}, {120.125, 40.75}, false, true},
        {"BothInside", {40.5, 500.25}, {860.75, 20.125}, true, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto clipped = ClipSegment(row.a, row.b, Box);
        ASSERT_TRUE(clipped.has_value());
        const auto [start, end] = *clipped;
        if (row.keepsA) {
            EXPECT_EQ(start, row.a);
        } else {
            ExpectOnTheSegmentAtAnEdge(start, row.a, row.b);
        }
        if (row.keepsB) {
            EXPECT_EQ(end, row.b);
        } else {
            ExpectOnTheSegmentAtAnEdge(end, row.a, row.b);
        }
        // The piece runs the segment's way.
        EXPECT_GE((end.x() - start.x()) * (row.b.x() - row.a.x()) +
                      (end.y() - start.y()) * (row.b.y() - row.a.y()),
                  0);
    }
}

TEST(ClipSegment, SegmentsMissingTheBoxGiveNothing) {
    const struct {
        const char* name;
        QPointF a;
        QPointF b;
    } cases[] = {
        {"FarLeftAndSteep", {-1e15, -1e15}, {-1e15 + 1, 1e15}},
        {"AboveAndLevel", {-1e15, Box.top() - 0.001}, {1e15, Box.top() - 0.001}},
        {"PastACorner", {Box.right() - 10, Box.top() - 30}, {Box.right() + 30, Box.top() + 10.5}},
        {"BothBeyondOneEdge", {Box.right() + 1, 100}, {Box.right() + 5, 200}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(ClipSegment(row.a, row.b, Box).has_value());
    }
    // On the edge is inside.
    const QPointF a(Box.left(), 100);
    const QPointF b(Box.left(), 200);
    EXPECT_EQ(ClipSegment(a, b, Box), std::pair(a, b));
}

} // namespace
