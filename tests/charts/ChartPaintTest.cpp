/*
 * Draws charts with known data and checks them in two ways: by the pixels of a grabbed image and
 * by the texts recorded during painting. The pixel tests ask the chart's transform where a value
 * must appear, so they hold for whatever layout the chart chooses. The transform has to be taken
 * after the data is loaded, because the data sets the axis ranges. Exact colours tell the parts
 * apart, such as green marker centres, black outlines and the mint panel. The last test checks
 * that the chart keeps its place when its window changes size.
 */
#include "platform/charts/math/ChartTransform.h"
#include "tests/charts/ChartTestSupport.h"
#include "tests/charts/TextRecorder.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

// The loaded points' colour as it is painted.
QColor LoadedBlue() {
    return ToQColor(LoadedPointColor);
}

const QColor Green(41, 214, 71);
const QColor Black(0, 0, 0);
const QColor Mint(215, 255, 247);
const QColor Violet(128, 0, 255);

QPointF Midpoint(QPointF a, QPointF b) {
    return (a + b) / 2;
}

std::string Describe(const QColor& color) {
    return "rgb(" + std::to_string(color.red()) + ", " + std::to_string(color.green()) + ", " +
           std::to_string(color.blue()) + ")";
}

::testing::AssertionResult PixelIs(const QImage& image, QPointF point, const QColor& color) {
    const QColor found = PixelAt(image, point);
    // rgb() leaves out transparency, so only red, green and blue have to agree.
    if (found.rgb() == color.rgb()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "at (" << point.x() << ", " << point.y() << "): " << Describe(found) << " instead of "
           << Describe(color);
}

TEST(ChartPaint, LoadedPointsShowABlueLineAndGreenMarkersWithBlackOutline) {
    Chart1Window window;
    Load(*window.Series1, {5, 7, 6});
    const ChartTransform view = window.Chart->Transform();
    const QImage image = Grab(*window.Chart);

    std::vector<QPointF> points;
    points.reserve(3);
    for (int i = 0; i < 3; ++i) {
        // Loaded values stand at x = 0, 1, 2, so the index serves as the x value.
        points.push_back(view.PlotToPixels(i, window.Series1->YValue(i)));
    }
    for (const QPointF& point : points) {
        EXPECT_TRUE(PixelIs(image, point, Green));
        // The eight neighbours of the centre, which make the marker 3 x 3 pixels.
        for (const QPointF offset :
             {QPointF(-1, -1), QPointF(0, -1), QPointF(1, -1), QPointF(-1, 0), QPointF(1, 0),
              QPointF(-1, 1), QPointF(0, 1), QPointF(1, 1)}) {
            EXPECT_TRUE(PixelIs(image, point + offset, Black));
        }
    }
    // Halfway between two points lies on the line and clear of both markers.
    EXPECT_TRUE(PixelIs(image, Midpoint(points[0], points[1]), LoadedBlue()));
    EXPECT_TRUE(PixelIs(image, Midpoint(points[1], points[2]), LoadedBlue()));
    // The series colour shows only inside the markers, never as line.
    EXPECT_EQ(CountPixels(image, Green), 3);
}

TEST(ChartPaint, SinglePointShowsItsMarkerButNoLine) {
    Chart1Window window;
    Load(*window.Series1, {42});
    const ChartTransform view = window.Chart->Transform();
    const QImage image = Grab(*window.Chart);

    EXPECT_TRUE(PixelIs(image, view.PlotToPixels(0, 42), Green));
    EXPECT_EQ(CountPixels(image, Green), 1);
    EXPECT_EQ(CountPixels(image, LoadedBlue()), 0);
}

TEST(ChartPaint, MarkersOnTheOutermostPointsShowWhole) {
    Chart1Window window;
    Load(*window.Series1, {1, 9, 3, 9, 1});
    const ChartTransform view = window.Chart->Transform();
    const QRectF plot = view.PlotRect();
    // These cover all four sides: (0, 1) is furthest left and lowest, (1, 9) highest and (4, 1)
    // furthest right.
    for (const auto& [x, y] : {std::pair{0.0, 1.0}, {1.0, 9.0}, {4.0, 1.0}}) {
        const QPointF point = view.PlotToPixels(x, y);
        SCOPED_TRACE("point " + std::to_string(x));
        // The outline lies one pixel beyond the centre; it must stay inside
        // the wall's frame, which runs through the plot rectangle's edges.
        EXPECT_GT(std::floor(point.x()) - 1, std::floor(plot.left()));
        // With the frame in column 700, a centre in column 698 passes, as 699 < 700, while one in
        // column 699 fails.
        EXPECT_LT(std::floor(point.x()) + 1, std::floor(plot.right()));
        EXPECT_GT(std::floor(point.y()) - 1, std::floor(plot.top()));
        EXPECT_LT(std::floor(point.y()) + 1, std::floor(plot.bottom()));
    }
}

TEST(ChartPaint, PanelBevelsTitleAndUnfilledWall) {
    Chart1Window window;
    TChart& chart = *window.Chart;
    const QImage image = Grab(chart);
    const int width = chart.width();
    const int height = chart.height();
    const int middleX = width / 2;
    const int middleY = height / 2;
    const QColor border = chart.palette().color(QPalette::WindowText);
    const QColor shadow = chart.palette().color(QPalette::Dark);
    const QColor light = chart.palette().color(QPalette::Light);
    // If both shades were the same, the checks below could not tell a sunken bevel from a raised
    // one.
    ASSERT_NE(shadow, light);

    // Outside in: the border, then two sunken bevels, then the panel.
    EXPECT_TRUE(PixelIs(image, QPointF(0, middleY), border));
    EXPECT_TRUE(PixelIs(image, QPointF(width - 1, middleY), border));
    // Insets count from each edge: in a chart 856 wide they are columns 1 and 2 on the left, 854
    // and 853 on the right.
    for (const int inset : {1, 2}) {
        SCOPED_TRACE("bevel " + std::to_string(inset));
        EXPECT_TRUE(PixelIs(image, QPointF(inset, middleY), shadow));
        EXPECT_TRUE(PixelIs(image, QPointF(middleX, inset), shadow));
        EXPECT_TRUE(PixelIs(image, QPointF(width - 1 - inset, middleY), light));
        EXPECT_TRUE(PixelIs(image, QPointF(middleX, height - 1 - inset), light));
    }
    EXPECT_TRUE(PixelIs(image, QPointF(4, middleY), Mint));

    // The title: blue glyphs, centred, above the wall.
    const QRectF plot = chart.Transform().PlotRect();
    // Starting at opposite ends lets the first blue pixel set both limits.
    int left = width;
    int right = 0;
    int blue = 0;
    for (int y = 0; y < static_cast<int>(plot.top()); ++y) {
        for (int x = 0; x < width; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A range of blues and not one exact colour, since smoothed glyph edges blend with the
            // panel.
            if (pixel.blue() > 200 && pixel.red() < 90 && pixel.green() < 90) {
                ++blue;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // This has to stand beside the centring check: with no blue pixel, left is width and right is
    // 0, whose middle is exactly the centre of the chart.
    EXPECT_GT(blue, 20);
    EXPECT_NEAR((left + right) / 2.0, width / 2.0, 6);

    // The wall is framed in black, and the panel shows through it; flat, so
    // nothing recedes behind its corner.
    const double wallMiddle = plot.center().y();
    EXPECT_TRUE(PixelIs(image, QPointF(plot.left(), wallMiddle + 0.5), Black));
    EXPECT_TRUE(PixelIs(image, QPointF(plot.right(), wallMiddle + 0.5), Black));
    const QPointF inside(plot.left() + 3, plot.top() + 3);
    EXPECT_TRUE(PixelIs(image, inside, Mint));
    EXPECT_TRUE(PixelIs(image, plot.topLeft() + QPointF(4, -4), Mint));
}

TEST(ChartPaint, EmptyChartShowsAFrameWithTheDefaultAxisEnds) {
    Chart1Window window;
    const QRectF plot = window.Chart->Transform().PlotRect();
    std::vector<QString> leftLabels;
    std::vector<QString> bottomLabels;
    bool title = false;
    for (const DrawnText& text : RecordTexts(*window.Chart)) {
        title = title || text.Text == QStringLiteral("EUR / USD");
        // Baselines of the bottom labels lie a tick and a text line below the
        // wall; those of the left labels at most half a line below a tick.
        if (text.Position.y() > plot.bottom() + 10) {
            // Tested before the left side, because a bottom label near the corner may also begin
            // left of the plot.
            bottomLabels.push_back(text.Text);
        } else if (text.Position.x() < plot.left()) {
            leftLabels.push_back(text.Text);
        }
    }
    EXPECT_TRUE(title);
    for (const auto* labels : {&leftLabels, &bottomLabels}) {
        // Exactly one of each per axis, so a label drawn twice fails as well as a missing one.
        EXPECT_EQ(std::count(labels->begin(), labels->end(), QStringLiteral("0")), 1);
        EXPECT_EQ(std::count(labels->begin(), labels->end(), QStringLiteral("1")), 1);
    }
}

TEST(ChartPaint, LegendListsTheSeriesOnlyWhenVisible) {
    struct Row {
        const char* name;
        bool visible;
    };
    for (const Row& row : {Row{"hidden", false}, Row{"shown", true}}) {
        SCOPED_TRACE(row.name);
        // A new window for each row, so no legend setting carries over.
        Chart1Window window;
        window.Chart->Legend()->SetVisible(row.visible);
        const QImage image = Grab(*window.Chart);
        const QRectF plot = window.Chart->Transform().PlotRect();
        // Series2 is violet and empty: only a legend sample can show it.
        EXPECT_EQ(CountPixels(image, Violet) > 0, row.visible);
        // A visible legend pushes the plot's right edge more than 60 pixels in from the chart's;
        // without one it must come closer than that.
        EXPECT_EQ(plot.right() < window.Chart->width() - 60, row.visible);
    }
}

TEST(ChartPaint, MarksLabelEachPointWithItsValue) {
    Chart1Window window;
    Load(*window.Series1, {5, 7, 6});
    window.Series1->Marks()->SetVisible(true);
    std::vector<QString> texts;
    for (const DrawnText& text : RecordTexts(*window.Chart)) {
        texts.push_back(text.Text);
    }
    for (const char* value : {"5", "7", "6"}) {
        // At least one and not exactly one, because an axis label may show the same number.
        EXPECT_GE(std::count(texts.begin(), texts.end(), QString::fromLatin1(value)), 1) << value;
    }
}

TEST(ChartPaint, PointsWithoutAValueAreLeftOutOfTheScale) {
    Chart1Window window;
    TLineSeries& series = *window.Series1;
    series.AddXY(0, 1);
    // NaN stands for the missing value. The scale must fit 1 and 3 as if this point were not
    // there.
    series.AddXY(1, std::numeric_limits<double>::quiet_NaN());
    series.AddXY(2, 3);
    const ChartTransform view = window.Chart->Transform();
    EXPECT_LT(view.YRange().Min, 1);
    EXPECT_GT(view.YRange().Max, 3);
    EXPECT_LT(view.YRange().Max, 4);
    const QImage image = Grab(*window.Chart);
    // The point after the gap must still be drawn in its place.
    EXPECT_TRUE(PixelIs(image, view.PlotToPixels(2, 3), Green));
}

TEST(ChartWindow, ResizingTheWindowLeavesTheChartWhereItWasDesigned) {
    Chart1Window window;
    window.Window.show();
    // One size is larger than the chart and one smaller, so neither growing nor shrinking the
    // window may move or stretch it.
    for (const QSize size : {QSize(1600, 1000), QSize(400, 300)}) {
        window.Window.resize(size);
        EXPECT_EQ(window.Chart->geometry(), QRect(9, 8, 856, 529));
    }
    window.Window.showMaximized();
    EXPECT_EQ(window.Chart->geometry(), QRect(9, 8, 856, 529));
}

} // namespace
