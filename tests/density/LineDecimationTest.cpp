/*
 * Tests how a series of points is reduced to polylines, filled spans and marker pixels without
 * changing the picture. Points holds a series and its pyramid, MakePoints fills it from a seed,
 * and a ChartTransform maps it to pixels. Small hand-made series check exact vertices, colours and
 * clipping. Large ones are painted by Render and compared with slow references that draw every
 * segment or marker. Several tests run with and without the pyramid, which must not alter the
 * result.
 */
#include "platform/charts/density/LineDecimation.h"

#include "platform/charts/density/MarkerPositions.h"
#include "platform/charts/density/SegmentClip.h"
#include "platform/charts/math/AxisRange.h"
#include "tests/support/ImageDifference.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <iomanip>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t PointBlue = 0x00FE2418;
constexpr std::uint32_t SeriesGreen = 0x0047D629;
// Covers x from 50 to 850 and y from 30 to 510, which leaves a border inside the 900 x 560 image
// that Render paints.
const QRectF Plot(50, 30, 800, 480);

// The arrays of one series, with the pyramid built over them.
struct Points {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<std::uint32_t> colors;
    // Built from y and colors, so a change to either calls for another Build before Data is used.
    SummaryPyramid pyramid;

    // The pyramid is passed by address, so the Points must outlive the returned data. A null
    // pointer makes the drawing code work from the points alone.
    SeriesData Data(bool withPyramid = true) const {
        return {x, y, colors, SeriesGreen, withPyramid ? &pyramid : nullptr};
    }
    // Needs at least one point, and x in ascending order, because the first and last x serve as
    // the bounds.
    ChartTransform FullView() const {
        const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
        return {Plot, AutoRange(x.front(), x.back()), AutoRange(*lo, *hi)};
    }
    // x in [from, to], y fitted to the points there.
    ChartTransform Zoomed(double from, double to) const {
        // The binary searches need ascending x, and at least one point must lie in the range or
        // there is no minimum to read. With x equal to the index, 40000 to 42500 selects the 2501
        // points from 40000 up to and including 42500.
        const auto begin = std::lower_bound(x.begin(), x.end(), from) - x.begin();
        const auto end = std::upper_bound(x.begin(), x.end(), to) - x.begin();
        const auto [lo, hi] = std::minmax_element(y.begin() + begin, y.begin() + end);
        return {Plot, {from, to}, AutoRange(*lo, *hi)};
    }
};

// Three kinds of data that load a pixel column differently: Uniform jumps across the whole height,
// Walk moves by at most 40 a step, and TwoLevels leaps between two narrow bands with nothing in
// the middle.
enum class Shape { Uniform, Walk, TwoLevels };

// x is the point's index, so it ascends without duplicates. The seed makes the series repeatable,
// and a colorRun of 0 gives all points one colour.
Points MakePoints(std::size_t n, Shape shape, unsigned seed, std::size_t colorRun = 0) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> uniform(-1'000'000, 1'000'000);
    std::uniform_int_distribution<int> stepDist(-40, 40);
    Points points;
    double walk = 0;
    for (std::size_t i = 0; i < n; ++i) {
        points.x.push_back(static_cast<double>(i));
        switch (shape) {
        case Shape::Uniform:
            points.y.push_back(uniform(random));
            break;
        case Shape::Walk:
            walk += stepDist(random);
            points.y.push_back(walk);
            break;
        case Shape::TwoLevels:
            // Lands within 4 of either 0 or 1000.
            points.y.push_back((uniform(random) > 0 ? 1000.0 : 0.0) + stepDist(random) / 10.0);
            break;
        }
        // The run number cycles through 0, 1 and 2. With a colorRun of 40, points 0 to 39 get 0,
        // 40 to 79 get 1, 80 to 119 get 2, and point 120 starts again at 0.
        const std::uint32_t runColor =
            colorRun == 0 ? 0U : static_cast<std::uint32_t>(i / colorRun % 3);
        // Flips low bits of the third byte only, 0xFE becoming 0xFF or 0xFC, so the runs have
        // distinct values that look nearly alike.
        points.colors.push_back(colorRun == 0 ? PointBlue : PointBlue ^ (runColor << 16U));
    }
    points.pyramid.Build(points.y, points.colors);
    return points;
}

TEST(VisibleIndexRange, FindsThePointsInViewAndOneEitherSide) {
    // The expected pairs are half-open index ranges. For 2.5 to 4 only index 5 is in view, and a
    // neighbour on each side makes it {4, 7}. With no point in view, as from 5.5 to 7, the
    // neighbours 6 and 7 remain, since the segment between them crosses the view.
    const std::vector<double> x{0, 1, 2, 2, 2, 3, 5, 8};
    const struct {
        const char* name;
        double xMin;
        double xMax;
        std::pair<std::size_t, std::size_t> expected;
    } cases[] = {
        {"Inside", 2.5, 4, {4, 7}},
        {"BoundsOnPoints", 1, 3, {0, 7}},
        {"DuplicatesAtTheLeftEdge", 2, 2, {1, 6}},
        {"Everything", -10, 10, {0, 8}},
        {"GapBetweenPoints", 5.5, 7, {6, 8}},
        {"AllPointsLeftOfView", 9, 12, {7, 8}},
        {"AllPointsRightOfView", -5, -1, {0, 1}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VisibleIndexRange(x, row.xMin, row.xMax), row.expected);
    }
    // No points give an empty range rather than an index that does not exist.
    EXPECT_EQ(VisibleIndexRange({}, 0, 1), std::make_pair(std::size_t{0}, std::size_t{0}));
}

// The unreduced, unclipped vertices, to compare with where a line must be drawn exactly.
std::vector<QPointF> PixelsOf(const Points& points, const ChartTransform& view) {
    std::vector<QPointF> pixels;
    for (std::size_t i = 0; i < points.x.size(); ++i) {
        pixels.push_back(view.PlotToPixels(points.x[i], points.y[i]));
    }
    return pixels;
}

// The polylines as one path, checking that each continues the one before.
std::vector<QPointF> Joined(const std::vector<Polyline>& lines) {
    std::vector<QPointF> path;
    for (const Polyline& line : lines) {
        EXPECT_GE(line.Points.size(), 2U);
        EXPECT_LE(line.Points.size(), MaxPolylinePoints);
        if (!path.empty()) {
            // A new polyline repeats the last vertex of the one before, or the line would have a
            // hole there. One copy is dropped, so that {p0, p1} and {p1, p2, p3} join to four
            // vertices.
            EXPECT_EQ(line.Points.front(), path.back());
            path.pop_back();
        }
        path.insert(path.end(), line.Points.begin(), line.Points.end());
    }
    return path;
}

TEST(DecimateLine, SparsePointsAreDrawnExactly) {
    // 300 points spread over the plot's 1600 half-pixel columns leave no column crowded enough to
    // be summarized.
    const Points points = MakePoints(300, Shape::Uniform, 1);
    const ChartTransform view = points.FullView();
    const LineDrawing drawing = DecimateLine(points.Data(), view, 2);
    for (const Polyline& line : drawing.Lines) {
        EXPECT_EQ(line.Color, PointBlue);
    }
    EXPECT_EQ(Joined(drawing.Lines), PixelsOf(points, view));
    EXPECT_TRUE(drawing.Spans.empty());
}

TEST(DecimateLine, TheSegmentEndingAtAPointTakesItsColour) {
    constexpr std::uint32_t A = 0x000000FF;
    constexpr std::uint32_t B = 0x00FF0000;
    Points points;
    points.x = {0, 1, 2, 3, 4};
    points.y = {0, 5, 1, 4, 2};
    points.colors = {A, A, B, B, A};
    points.pyramid.Build(points.y, points.colors);
    const ChartTransform view = points.FullView();
    const std::vector<QPointF> p = PixelsOf(points, view);
    const std::vector<Polyline> lines = DecimateLine(points.Data(), view, 2).Lines;
    // The segments end at points 1 to 4, coloured A, B, B, A, so the two B segments merge and
    // three polylines remain. The first point's colour is not used, as no segment ends there.
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0].Color, A);
    EXPECT_EQ(lines[0].Points, (std::vector{p[0], p[1]}));
    EXPECT_EQ(lines[1].Color, B);
    EXPECT_EQ(lines[1].Points, (std::vector{p[1], p[2], p[3]}));
    EXPECT_EQ(lines[2].Color, A);
    EXPECT_EQ(lines[2].Points, (std::vector{p[3], p[4]}));

    // Without point colours the series colour applies to the whole line, so nothing splits it any
    // more.
    points.colors.clear();
    points.pyramid.Build(points.y);
    const std::vector<Polyline> plain = DecimateLine(points.Data(), view, 2).Lines;
    ASSERT_EQ(plain.size(), 1U);
    EXPECT_EQ(plain[0].Color, SeriesGreen);
}

TEST(DecimateLine, ColoursInsideADenseColumn) {
    constexpr std::uint32_t A = 0x000000FF;
    constexpr std::uint32_t B = 0x00FF0000;
    // Ten points within one half-pixel column at x = 1, between two far ones.
    Points points;
    points.x.push_back(0);
    for (int k = 0; k < 10; ++k) {
        // One x unit is 400 px in this view, so the ten points span 0.036 px from pixel 450 on and
        // stay in one half-pixel column.
        points.x.push_back(1 + k * 1e-5);
    }
    points.x.push_back(2);
    // Inside the column the highest value, 7, is at index 8 and the lowest, 0, at index 6. Neither
    // is the first or last point, so the span must come from the true extremes.
    points.y = {0, 5, 1, 4, 2, 6, 0, 3, 7, 1, 2, 0};
    const ChartTransform view(Plot, {0, 2}, {0, 7});

    // The run changes at the column's second point: the segments inside the
    // column end at B points, so its span is B, not its first point's A.
    points.colors = {A, A, B, B, B, B, B, B, B, B, B, B};
    points.pyramid.Build(points.y, points.colors);
    const LineDrawing drawing = DecimateLine(points.Data(), view, 2);
    // The stroke along the half-pixel column's centre, from its highest to
    // its lowest point, is filled in its two pixel columns.
    const double column = std::floor(view.XToPixel(1));
    // A 2 px stroke centred on 450.25 reaches from 449.25 to 451.25 and covers the middles of
    // pixel columns 449 and 450.
    ASSERT_EQ(drawing.Spans.size(), 2U);
    for (const LineSpan& span : drawing.Spans) {
        EXPECT_EQ(span.Color, B);
        // Before is the number of polylines to be painted ahead of the span, which keeps later
        // colours on top.
        EXPECT_EQ(span.Before, 1U); // after the segment arriving at the column
        EXPECT_LE(span.Pixels.top(), view.YToPixel(7));
        EXPECT_GE(span.Pixels.bottom() + 1, view.YToPixel(0));
    }
    EXPECT_EQ(drawing.Spans[0].Pixels.left(), column - 1);
    EXPECT_EQ(drawing.Spans[1].Pixels.left(), column);
    // The path leaves the column from its last point.
    ASSERT_EQ(drawing.Lines.size(), 2U);
    // Index 10 is the last of the ten crowded points. Leaving from an extreme instead would tilt
    // the segment to the far point.
    EXPECT_EQ(drawing.Lines[1].Points.front(), view.PlotToPixels(points.x[10], points.y[10]));

    // Colours changing inside the column: every segment is drawn.
    points.colors = {A, A, B, A, B, A, B, A, B, A, B, A};
    points.pyramid.Build(points.y, points.colors);
    const LineDrawing exact = DecimateLine(points.Data(), view, 2);
    EXPECT_EQ(Joined(exact.Lines), PixelsOf(points, view));
    EXPECT_TRUE(exact.Spans.empty());
}

TEST(DecimateLine, DenseColumnsShrinkToTheirSpans) {
    const struct {
        const char* name;
        Shape shape;
        std::size_t colorRun;
    } cases[] = {
        {"RandomWalkOneColour", Shape::Walk, 0},
        {"UniformOneColour", Shape::Uniform, 0},
        {"ColourRunsLongerThanColumns", Shape::Walk, 20000},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const Points points = MakePoints(1'000'000, row.shape, 3, row.colorRun);
        const ChartTransform view = points.FullView();
        const LineDrawing drawing = DecimateLine(points.Data(), view, 2);
        // Two vertices and two spans a half-pixel column at most, whatever
        // the number of points, but for a column where the colour changes,
        // which is drawn exactly.
        const std::size_t bins = 2 * (static_cast<std::size_t>(Plot.width()) + 2);
        const std::size_t changes = row.colorRun == 0 ? 0 : points.x.size() / row.colorRun;
        // An upper estimate of the points in one column, 623 + 2 for a million points.
        const std::size_t binPoints = points.x.size() / bins + 2;
        std::size_t vertices = 0;
        for (const Polyline& line : drawing.Lines) {
            vertices += line.Points.size();
        }
        // For the coloured case this allows 3208 + 50 * 625 = 34458 vertices out of a million
        // points. With one colour the second term is zero.
        EXPECT_LE(vertices, 2 * bins + changes * binPoints);
        EXPECT_LE(drawing.Spans.size(), 2 * bins);
        // The pyramid only makes it cheaper: the picture is the same.
        const LineDrawing scanned = DecimateLine(points.Data(false), view, 2);
        // The sizes are asserted first because the loop indexes both lists by the same number.
        ASSERT_EQ(scanned.Lines.size(), drawing.Lines.size());
        for (std::size_t i = 0; i < drawing.Lines.size(); ++i) {
            EXPECT_EQ(scanned.Lines[i].Color, drawing.Lines[i].Color);
            EXPECT_EQ(scanned.Lines[i].Points, drawing.Lines[i].Points);
        }
        ASSERT_EQ(scanned.Spans.size(), drawing.Spans.size());
        for (std::size_t i = 0; i < drawing.Spans.size(); ++i) {
            EXPECT_EQ(scanned.Spans[i].Pixels, drawing.Spans[i].Pixels);
            EXPECT_EQ(scanned.Spans[i].Color, drawing.Spans[i].Color);
            EXPECT_EQ(scanned.Spans[i].Before, drawing.Spans[i].Before);
        }
    }
}

TEST(DecimateLine, ClipsSegmentsReachingFarOutsideThePlot) {
    Points points;
    // Both segments start or end far outside a view of 0 to 1, while the middle point sits at its
    // centre.
    points.x = {-1e9, 0.5, 1e9};
    points.y = {-1e9, 0.5, 1e9 + 2};
    points.colors = {PointBlue, PointBlue, PointBlue};
    points.pyramid.Build(points.y, points.colors);
    const ChartTransform view(Plot, {0, 1}, {0, 1});
    const std::vector<Polyline> lines = DecimateLine(points.Data(), view, 2).Lines;
    ASSERT_EQ(lines.size(), 1U);
    const QRectF box =
        Plot.adjusted(-ClipMarginPixels, -ClipMarginPixels, ClipMarginPixels, ClipMarginPixels);
    // Two cut ends and the untouched middle point: clipping neither splits the line nor moves a
    // vertex inside the box.
    ASSERT_EQ(lines[0].Points.size(), 3U);
    EXPECT_EQ(lines[0].Points[1], view.PlotToPixels(0.5, 0.5));
    // The small tolerance is for rounding in the intersection with the box.
    for (const QPointF& p : lines[0].Points) {
        EXPECT_GE(p.x(), box.left() - 1e-6);
        EXPECT_LE(p.x(), box.right() + 1e-6);
        EXPECT_GE(p.y(), box.top() - 1e-6);
        EXPECT_LE(p.y(), box.bottom() + 1e-6);
    }
    // Cut where the true segment meets the box, not merely pushed inside it.
    const QPointF end = lines[0].Points.back();
    const QPointF from = view.PlotToPixels(0.5, 0.5);
    const QPointF to = view.PlotToPixels(1e9, 1e9 + 2);
    // The fraction of the way is taken from x alone, then y must agree with it. Clamping each
    // coordinate to the box by itself would fail this.
    const double along = (end.x() - from.x()) / (to.x() - from.x());
    EXPECT_NEAR(end.y(), from.y() + along * (to.y() - from.y()), 1e-3);
}

TEST(VerticalStrokePixels, FillWhatTheRoundCappedStrokeDraws) {
    const struct {
        // The strokes lie in the left and right halves of a pixel, some are shorter than a pixel,
        // and the widths are both odd and even, since each of these shifts which pixel middles are
        // covered.
        double centre, top, bottom;
        int width;
    } cases[] = {
        {10.25, 20.3, 60.8, 2}, {10.75, 20.3, 60.8, 2}, {10.1, 33.0, 33.9, 2},
        {10.6, 41.5, 41.6, 2},  {10.25, 20.3, 60.8, 5}, {10.75, 7.2, 30.1, 5},
        {10.25, 12.4, 19.6, 3}, {10.75, 12.4, 19.6, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.centre << " " << row.top << "-" << row.bottom
                                        << " width " << row.width);
        QImage stroked(30, 80, QImage::Format_RGB32);
        stroked.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished before the image is read.
            // It paints without antialiasing, its default, so pixels are either black or white and
            // can be compared exactly.
            QPainter painter(&stroked);
            QPen pen(Qt::black, row.width);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(row.centre, row.top), QPointF(row.centre, row.bottom));
        }
        QImage filled(30, 80, QImage::Format_RGB32);
        filled.fill(Qt::white);
        {
            QPainter painter(&filled);
            // The pixels arrive as rectangles through the callback, limited to the image's own
            // area.
            VerticalStrokePixels(row.centre, QPointF(row.centre, row.top),
                                 QPointF(row.centre, row.bottom), row.width, QRect(0, 0, 30, 80),
                                 [&](const QRect& pixels) { painter.fillRect(pixels, Qt::black); });
        }
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 30; ++x) {
                EXPECT_EQ(stroked.pixel(x, y), filled.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(DecimateLine, OnePointDrawsNoLine) {
    Points points;
    points.x = {3};
    points.y = {7};
    points.colors = {PointBlue};
    points.pyramid.Build(points.y, points.colors);
    // One point has no segment, but it still has a marker.
    EXPECT_TRUE(DecimateLine(points.Data(), points.FullView(), 2).empty());
    EXPECT_EQ(MarkerPositions(points.Data(), points.FullView()).size(), 1U);
    points = Points{};
    // The view is given outright because FullView would read the first and last of no points.
    EXPECT_TRUE(DecimateLine(points.Data(), ChartTransform(Plot, {0, 1}, {0, 1}), 2).empty());
    EXPECT_TRUE(MarkerPositions(points.Data(), ChartTransform(Plot, {0, 1}, {0, 1})).empty());
}

// Every point's marker pixel, each pixel once, in the order of the last
// point drawn there; pixels wholly outside the clip box left out.
std::vector<QPointF> ReferenceMarkers(const Points& points, const ChartTransform& view) {
    const QRectF box =
        Plot.adjusted(-ClipMarginPixels, -ClipMarginPixels, ClipMarginPixels, ClipMarginPixels);
    // Keyed by pixel, so a later point on the same pixel replaces the earlier index. If points 3
    // and 8 share a pixel, 8 is kept and decides the marker's place in the order.
    std::map<std::pair<double, double>, std::size_t> lastPoint;
    for (std::size_t i = 0; i < points.x.size(); ++i) {
        const QPointF p = view.PlotToPixels(points.x[i], points.y[i]);
        const double column = std::floor(p.x());
        const double row = std::floor(p.y());
        // Strict comparisons leave out a pixel that merely touches the edge of the box.
        if (column + 1 > box.left() && column < box.right() && row + 1 > box.top() &&
            row < box.bottom()) {
            lastPoint[{column, row}] = i;
        }
    }
    std::vector<std::pair<std::size_t, QPointF>> ordered;
    ordered.reserve(lastPoint.size());
    for (const auto& [pixel, index] : lastPoint) {
        // Markers are placed at the middle of their pixel, hence the added halves.
        ordered.emplace_back(index, QPointF(pixel.first + 0.5, pixel.second + 0.5));
    }
    // The map is sorted by pixel, so the drawing order has to be restored. A point falls on one
    // pixel only, so no two indices are equal and the order is unambiguous.
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QPointF> result;
    result.reserve(ordered.size());
    for (const auto& entry : ordered) {
        result.push_back(entry.second);
    }
    return result;
}

struct PictureCase {
    const char* name;
    Shape shape;
    std::size_t colorRun;
    double zoomFrom; // x range of the view; both 0 for the whole series
    double zoomTo;
};

// The zooms vary the crowding: 0 to 99999 puts about 60 points in a half-pixel column, 40000 to
// 42500 one or two, and 40000 to 40500 fewer points than columns. Colour runs of 777 and 40 place
// changes inside and between columns.
const PictureCase PictureCases[] = {
    {"UniformWholeSeries", Shape::Uniform, 0, 0, 0},
    {"WalkWholeSeries", Shape::Walk, 0, 0, 0},
    {"TwoLevelsWholeSeries", Shape::TwoLevels, 0, 0, 0},
    {"WalkFewPointsAColumn", Shape::Walk, 0, 40000, 42500},
    {"WalkFewerPointsThanColumns", Shape::Walk, 0, 40000, 40500},
    {"UniformZoomedIn", Shape::Uniform, 0, 50000, 53000},
    {"WalkColourRuns", Shape::Walk, 777, 0, 0},
    {"WalkColourRunsZoomed", Shape::Walk, 40, 40000, 43000},
};

// The rows with both bounds 0 fail the comparison and get the whole series.
ChartTransform ViewFor(const Points& points, const PictureCase& row) {
    return row.zoomTo > row.zoomFrom ? points.Zoomed(row.zoomFrom, row.zoomTo) : points.FullView();
}

TEST(MarkerPositions, EachPixelOnceInTheOrderOfItsLastPoint) {
    for (const PictureCase& row : PictureCases) {
        SCOPED_TRACE(row.name);
        const Points points = MakePoints(100'000, row.shape, 17, row.colorRun);
        const ChartTransform view = ViewFor(points, row);
        const std::vector<QPointF> expected = ReferenceMarkers(points, view);
        // Compares the order as well as the pixels, because overlapping markers paint over one
        // another.
        EXPECT_EQ(MarkerPositions(points.Data(), view), expected);
        EXPECT_EQ(MarkerPositions(points.Data(false), view), expected);
    }
}

// Red is in the lowest byte: 0x0047D629 gives red 41, green 214 and blue 71.
QColor ToColor(std::uint32_t bgr) {
    return {static_cast<int>(bgr & 0xFFU), static_cast<int>((bgr >> 8U) & 0xFFU),
            static_cast<int>((bgr >> 16U) & 0xFFU)};
}

// Lines 2 px wide, then 3 x 3 markers (black outline, green fill) centred on
// their pixels, as the chart draws Series1.
QImage Render(const LineDrawing& drawing, const std::vector<QPointF>& markers) {
    QImage image(900, 560, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Clipped vertices may still lie in the margin around the plot, and this keeps them from
    // painting the border.
    painter.setClipRect(Plot);
    // Spans and polylines are interleaved in drawing order. Painting one kind entirely before the
    // other would put the wrong colour on top where they cross.
    drawing.ForEachInOrder(
        [&](const LineSpan& span) { painter.fillRect(span.Pixels, ToColor(span.Color)); },
        [&](const Polyline& line) {
            QPen pen(ToColor(line.Color), 2);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.setPen(pen);
            // Stroked one segment at a time, just like the two-point lines of RenderNaively, so
            // that the pictures can differ only by what was left out or filled.
            for (std::size_t i = 1; i < line.Points.size(); ++i) {
                painter.drawLine(line.Points[i - 1], line.Points[i]);
            }
        });
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(ToColor(SeriesGreen));
    for (const QPointF& marker : markers) {
        const QPoint pixel(static_cast<int>(std::floor(marker.x())),
                           static_cast<int>(std::floor(marker.y())));
        // A 1 px outline around a 2 x 2 rectangle covers 3 x 3 pixels and leaves one for the fill.
        // A marker on pixel (100, 100) covers 99 to 101 both ways.
        painter.drawRect(QRect(pixel - QPoint(1, 1), QSize(2, 2)));
    }
    return image;
}

// A marker at every point, alone.
QImage RenderMarkersNaively(const Points& points, const ChartTransform& view) {
    // Repeated pixels are kept and painted over in point order, so this shows what dropping the
    // earlier ones must not change.
    std::vector<QPointF> markers;
    for (std::size_t i = 0; i < points.x.size(); ++i) {
        const QPointF p = view.PlotToPixels(points.x[i], points.y[i]);
        markers.emplace_back(std::floor(p.x()) + 0.5, std::floor(p.y()) + 0.5);
    }
    return Render({}, markers);
}

// Every segment, one by one, in its point's colour, cut to the clip box as
// every segment of a line is.
QImage RenderNaively(const Points& points, const ChartTransform& view) {
    std::vector<Polyline> segments;
    for (std::size_t i = 1; i < points.x.size(); ++i) {
        const auto clipped =
            ClipSegment(view.PlotToPixels(points.x[i - 1], points.y[i - 1]),
                        view.PlotToPixels(points.x[i], points.y[i]), ClipBox(view));
        // A segment that misses the box has no clipped part and is skipped.
        if (clipped) {
            segments.push_back({points.colors[i], {clipped->first, clipped->second}});
        }
    }
    return Render({segments, {}}, {});
}

// The pixels of the plot where `picture` is not white: what was drawn.
std::vector<bool> Drawn(const QImage& picture) {
    // The values run row by row, 800 to a row, so pixel (x, y) is at (y - 30) * 800 + (x - 50).
    // PixelsFarFrom is given the width to find neighbours again.
    const QRect plot = Plot.toRect();
    std::vector<bool> drawn;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        for (int x = plot.left(); x <= plot.right(); ++x) {
            drawn.push_back(picture.pixel(x, y) != qRgb(255, 255, 255));
        }
    }
    return drawn;
}

// The line alone keeps every pixel of every segment within a pixel of a
// drawn one and draws none further from every segment; the markers alone
// are exact.
TEST(DecimateLine, PictureMatchesDrawingEverySegmentAndMarker) {
    for (const PictureCase& row : PictureCases) {
        SCOPED_TRACE(row.name);
        const Points points = MakePoints(100'000, row.shape, 29, row.colorRun);
        const ChartTransform view = ViewFor(points, row);
        // Only drawn or not drawn is compared for lines, so a wrong colour would pass here; the
        // tests on colours above cover that.
        const std::vector<bool> segments = Drawn(RenderNaively(points, view));
        const std::vector<bool> line = Drawn(Render(DecimateLine(points.Data(), view, 2), {}));
        // Checked in both directions, as one alone would accept a line that fills too much or one
        // that leaves parts out. An empty string means no pixel failed.
        EXPECT_EQ(PixelsFarFrom(segments, line, Plot.toRect().width()), "")
            << "segment pixels left out";
        EXPECT_EQ(PixelsFarFrom(line, segments, Plot.toRect().width()), "")
            << "line pixels of no segment";
        EXPECT_EQ(ImageDifference(RenderMarkersNaively(points, view),
                                  Render({}, MarkerPositions(points.Data(), view)), Plot.toRect()),
                  "");
    }
}

// The pixel columns where `picture` holds anything drawn.
std::vector<int> DrawnColumns(const QImage& picture) {
    std::vector<int> columns;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            if (picture.pixel(x, y) != qRgb(255, 255, 255)) {
                columns.push_back(x);
                // One drawn pixel is enough, so a column is listed once and in ascending order,
                // and two lists can be compared directly.
                break;
            }
        }
    }
    return columns;
}

// A dense column fills the pixel columns that stroking its segments does,
// on both sides of each place where Qt's 1/64 px outline grid moves a
// 2 px stroke to the next pair of columns: 1/128 px left of a pixel's
// middle and of its left edge.
TEST(DecimateLine, DenseColumnsFillThePixelColumnsTheirStrokeFills) {
    constexpr double Hair = 1e-9;
    constexpr double Grid = 1.0 / 128;
    // Each place is tried exactly and a hair to its left, for example at 400.4921875 and just
    // below it, so that a comparison that is off at the boundary itself shows up.
    const double pixels[] = {400.5 - Grid - Hair, 400.5 - Grid, 400.5 - Hair, 400.5,
                             401 - Grid - Hair,   401 - Grid,   401 - Hair,   401};
    for (const double pixel : pixels) {
        SCOPED_TRACE(testing::Message() << std::setprecision(12) << pixel);
        // x maps to pixel Plot.left() + x, exactly.
        const ChartTransform view(Plot, {0, Plot.width()}, {0, 100});
        Points points;
        for (int k = 0; k < 6; ++k) {
            // All six points share one x, and y alternates between 20 and 80, so the five segments
            // lie on top of each other as a single tall stroke.
            points.x.push_back(pixel - Plot.left());
            points.y.push_back(k % 2 == 0 ? 20 : 80);
            points.colors.push_back(PointBlue);
        }
        points.pyramid.Build(points.y, points.colors);
        const LineDrawing drawing = DecimateLine(points.Data(), view, 2);
        // Without spans the column would be drawn as ordinary segments, and the comparison below
        // would say nothing about filling.
        ASSERT_FALSE(drawing.Spans.empty());
        EXPECT_EQ(DrawnColumns(Render(drawing, {})), DrawnColumns(RenderNaively(points, view)));
    }
}

} // namespace
