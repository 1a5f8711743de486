#include "platform/charts/ChartLayout.h"
#include "platform/charts/density/PixelGeometry.h"
#include "platform/charts/density/SegmentClip.h"
#include "platform/charts/math/ChartTransform.h"
#include "tests/charts/ChartTestSupport.h"
#include "tests/support/ImageDifference.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

// A dense series is drawn from summaries of its points, not point by point.
// These tests hold that picture, through the chart's real painting, against
// drawing every segment and every marker of the same chart.

namespace {

enum class Shape {
    Walk,      // steps of at most 7 around 11000, as the value files hold
    Noise,     // every point anywhere in the range
    SpikyWalk, // a walk with a jump far off and back every few hundred points
    WideNoise, // every point anywhere in the whole int32 range
    Spikes,    // a constant with +-2e9 every 997th point
    Sawtooth,  // rising by 100 per point, falling back every 1000
    Constant,  // one value throughout
};

std::vector<double> MakeValues(Shape shape, std::size_t count) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> step(-7, 7);
    std::uniform_int_distribution<int> anywhere(9000, 13000);
    std::uniform_int_distribution<int> spike(0, 300);
    std::vector<double> values;
    values.reserve(count);
    int walk = 11000;
    std::uniform_int_distribution<std::int32_t> wide(INT32_MIN, INT32_MAX);
    for (std::size_t i = 0; i < count; ++i) {
        switch (shape) {
        case Shape::WideNoise:
            values.push_back(wide(random));
            continue;
        case Shape::Spikes:
            values.push_back(i % 997 == 0 ? ((i / 997) % 2 == 0 ? 2e9 : -2e9) : 11000);
            continue;
        case Shape::Sawtooth:
            values.push_back(static_cast<double>(i % 1000) * 100);
            continue;
        case Shape::Constant:
            values.push_back(11000);
            continue;
        case Shape::Walk:
        case Shape::Noise:
        case Shape::SpikyWalk:
            break;
        }
        walk = std::clamp(walk + step(random), 9000, 13000);
        const bool anywhereNow =
            shape == Shape::Noise || (shape == Shape::SpikyWalk && spike(random) == 0);
        values.push_back(anywhereNow ? anywhere(random) : walk);
    }
    return values;
}

const TColor Red{0x000000FFU};

// Point i at (i, values[i]); with `colourRun` the points alternate between
// the loaded blue and red in runs of that many, so that the line changes
// colour along the way.
void LoadValues(TLineSeries& series, const std::vector<double>& values, std::size_t colourRun) {
    series.Clear();
    series.Reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool red = colourRun != 0 && (i / colourRun) % 2 == 1;
        series.AddXY(static_cast<double>(i), values[i], QString(), red ? Red : LoadedPointColor);
    }
}

QPoint Pixel(const ChartTransform& view, double x, double y) {
    const QPointF point = view.PlotToPixels(x, y);
    return {static_cast<int>(std::floor(point.x())), static_cast<int>(std::floor(point.y()))};
}

// Fixes both axes where they are, so that the chart keeps its view (and so
// its layout) when a series is left out.
void HoldView(TChart& chart) {
    const ChartTransform view = chart.Transform();
    chart.BottomAxis()->SetMinMax(view.XRange().Min, view.XRange().Max);
    chart.LeftAxis()->SetMinMax(view.YRange().Min, view.YRange().Max);
}

bool Finite(const TLineSeries& series, int i) {
    return std::isfinite(series.XValue(i)) && std::isfinite(series.YValue(i));
}

// The chart as it paints on a device with `ratio` device pixels to each
// logical one (QT_SCALE_FACTOR's picture), in device pixels.
QImage Picture(QWidget& widget, double ratio = 1) {
    QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    widget.render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

// The plot's pixels on that device.
// The plot's pixels on that device, in `within` when the chart is painted
// as part of it.
QRect DevicePlot(const TChart& chart, double ratio, const QWidget* within = nullptr) {
    const QRectF plot = chart.Transform().PlotRect().translated(
        within != nullptr ? chart.mapTo(within, QPoint()) : QPoint());
    return QRectF(plot.topLeft() * ratio, plot.size() * ratio).toAlignedRect();
}

// The chart, its view held, as it would look if Series1 were drawn the slow
// way: the chart without it, then every segment in its end point's colour,
// cut to the clip box as every segment of a line is (so that Qt's
// coordinate limit decides no pixel), and a marker at every point, in point
// order, inside the wall.
QImage NaivePicture(TChart& chart, TLineSeries& series, double ratio = 1,
                    QWidget* within = nullptr) {
    const ChartTransform view = chart.Transform();
    const QRect wall = ComputeChartLayout(chart).Wall;
    series.SetActive(false);
    EXPECT_EQ(chart.Transform().PlotRect(), view.PlotRect());
    QImage image = within != nullptr ? Picture(*within, ratio) : Picture(chart, ratio);
    series.SetActive(true);

    image.setDevicePixelRatio(ratio);
    const QPalette& palette = chart.palette();
    QPainter painter(&image);
    if (within != nullptr) {
        painter.translate(chart.mapTo(within, QPoint()));
    }
    painter.setClipRect(wall);
    const QRectF box = ClipBox(view);
    if (series.LinePen()->Visible()) {
        for (int i = 1; i < series.Count(); ++i) {
            if (!Finite(series, i - 1) || !Finite(series, i)) {
                continue; // a point without a value breaks the line
            }
            const auto clipped =
                ClipSegment(view.PlotToPixels(series.XValue(i - 1), series.YValue(i - 1)),
                            view.PlotToPixels(series.XValue(i), series.YValue(i)), box);
            if (!clipped) {
                continue;
            }
            QPen pen(ToQColor(series.ValueColor(i), palette), series.LinePen()->Width());
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.setPen(pen);
            painter.drawLine(clipped->first, clipped->second);
        }
    }
    const QColor outline = ToQColor(series.Pointer()->Pen()->Color(), palette);
    const QColor fill = ToQColor(series.Pointer()->Brush()->Color(), palette);
    for (int i = 0; i < series.Count() && series.Pointer()->Visible(); ++i) {
        // A marker beyond the clip box cannot reach the plot, and its pixel
        // may not even fit in int.
        if (!Finite(series, i) ||
            !box.contains(view.PlotToPixels(series.XValue(i), series.YValue(i)))) {
            continue;
        }
        const QPoint pixel = Pixel(view, series.XValue(i), series.YValue(i));
        painter.fillRect(QRect(pixel - QPoint(1, 1), QSize(3, 3)), outline);
        painter.fillRect(QRect(pixel, QSize(1, 1)), fill);
    }
    painter.end();
    image.setDevicePixelRatio(1);
    return image;
}

// The pixels of `area` where `picture` differs from `background`: what a
// series drew there.
std::vector<bool> DrawnPixels(const QImage& picture, const QImage& background, const QRect& area) {
    std::vector<bool> drawn;
    drawn.reserve(static_cast<std::size_t>(area.width()) * static_cast<std::size_t>(area.height()));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            drawn.push_back(picture.pixel(x, y) != background.pixel(x, y));
        }
    }
    return drawn;
}

int DifferingPixels(const QImage& a, const QImage& b, const QRect& area) {
    int differing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return differing;
}

struct PictureCase {
    const char* name;
    std::size_t colourRun; // 0: every point blue
    double shown;          // part of the x range in view, 1 for all of it
    Shape shape;
    bool markers = true;
    int lineWidth = 2;
};

const PictureCase PictureCases[] = {
    {"WalkWholeSeries", 0, 1, Shape::Walk},
    {"WalkZoomedToOnePercent", 0, 0.01, Shape::Walk},
    {"WalkFewerPointsThanColumns", 0, 0.002, Shape::Walk},
    {"NoiseWholeSeries", 0, 1, Shape::Noise},
    {"NoiseZoomedToOnePercent", 0, 0.01, Shape::Noise},
    {"SpikyWalkWholeSeries", 0, 1, Shape::SpikyWalk},
    {"SpikyWalkZoomedToOnePercent", 0, 0.01, Shape::SpikyWalk},
    {"WalkInColourRuns", 700, 1, Shape::Walk},
    {"WalkInShortColourRunsZoomed", 40, 0.01, Shape::Walk},
    {"WalkLineAlone", 0, 1, Shape::Walk, false},
    {"NoiseLineAloneZoomed", 0, 0.01, Shape::Noise, false},
    {"WalkWideLineZoomed", 0, 0.01, Shape::Walk, true, 5},
    {"WideNoiseWholeSeries", 0, 1, Shape::WideNoise},
    {"SpikesWholeSeries", 0, 1, Shape::Spikes},
    {"SawtoothWholeSeries", 0, 1, Shape::Sawtooth},
    {"ConstantWholeSeries", 0, 1, Shape::Constant},
};

// Zooms the way the mouse does, to a band `shown` of the plot's width and
// its whole height.
void ZoomTo(TChart& chart, double shown) {
    if (shown >= 1) {
        return;
    }
    chart.SetAnimatedZoom(false);
    const QRectF plot = chart.Transform().PlotRect();
    const double left = plot.left() + 0.37 * plot.width();
    chart.ZoomRect(QRectF(left, plot.top(), shown * plot.width(), plot.height()));
}

// Series1 as drawn against drawing every segment and every marker: fewer
// than 0.05 % of the plot's pixels differ, a few hundred at most; the line
// alone keeps every pixel of every segment within a pixel of a drawn one
// and draws none further from every segment; the markers alone are exact.
void ExpectPictureOfEverySegmentAndMarker(Chart1Window& window) {
    TLineSeries& series = *window.Series1;
    HoldView(*window.Chart);
    const QRect plot = window.Chart->Transform().PlotRect().toAlignedRect();
    // None of the differing pixels a lost segment: the distance check below
    // finds that.
    const int area = plot.width() * plot.height();
    const QImage drawn = Picture(*window.Chart);
    const int differing = DifferingPixels(drawn, NaivePicture(*window.Chart, series), plot);
    EXPECT_LT(differing * 2000, area)
        << differing << " of " << area << "; "
        << ImageDifference(NaivePicture(*window.Chart, series), drawn, plot);

    const bool markersShown = series.Pointer()->Visible();
    series.Pointer()->SetVisible(false);
    const QImage line = Picture(*window.Chart);
    const QImage naiveLine = NaivePicture(*window.Chart, series);
    series.SetActive(false);
    const QImage background = Picture(*window.Chart);
    series.SetActive(true);
    series.Pointer()->SetVisible(markersShown);
    const std::vector<bool> drawnLine = DrawnPixels(line, background, plot);
    const std::vector<bool> segments = DrawnPixels(naiveLine, background, plot);
    EXPECT_EQ(PixelsFarFrom(segments, drawnLine, plot.width()), "") << "segment pixels left out";
    EXPECT_EQ(PixelsFarFrom(drawnLine, segments, plot.width()), "") << "line pixels of no segment";

    if (!markersShown) {
        return;
    }
    // Markers alone are found exactly, whatever order they were drawn in.
    series.LinePen()->SetVisible(false);
    const QImage markers = Picture(*window.Chart);
    EXPECT_EQ(ImageDifference(NaivePicture(*window.Chart, series), markers, plot), "");
    series.LinePen()->SetVisible(true);
}

TEST(ChartDecimation, DensePicturesMatchDrawingEverySegmentAndMarker) {
    for (const PictureCase& row : PictureCases) {
        SCOPED_TRACE(row.name);
        Chart1Window window;
        TLineSeries& series = *window.Series1;
        series.Pointer()->SetVisible(row.markers);
        series.LinePen()->SetWidth(row.lineWidth);
        LoadValues(series, MakeValues(row.shape, 100'000), row.colourRun);
        ZoomTo(*window.Chart, row.shown);
        ExpectPictureOfEverySegmentAndMarker(window);
    }
}

// Points whose x goes back and forth, or some without a value, cannot be
// searched by x or summed up; they take the same drawing, walked point by
// point.
TEST(ChartDecimation, PointsInNoOrderAndGapsMatchDrawingEverySegmentAndMarker) {
    const struct {
        const char* name;
        std::size_t count;
        bool ordered; // x ascending, with every 97th y missing
        double shown; // part of the x range in view
    } cases[] = {
        {"SparseInNoOrder", 300, false, 1},           {"DenseInNoOrder", 5'000, false, 1},
        {"DenseInNoOrderZoomed", 5'000, false, 0.05}, {"GapsInADenseWalk", 100'000, true, 1},
        {"GapsInAWalkZoomed", 100'000, true, 0.01},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Chart1Window window;
        TLineSeries& series = *window.Series1;
        if (!row.ordered) {
            series.XValues()->SetOrder(TChartValueList::loNone);
        }
        std::mt19937 random(11);
        std::uniform_real_distribution<double> anywhere(0, 1000);
        const std::vector<double> walk = MakeValues(Shape::Walk, row.count);
        series.Reserve(row.count);
        for (std::size_t i = 0; i < row.count; ++i) {
            const double x = row.ordered ? static_cast<double>(i) : anywhere(random);
            const double y = i % 97 == 50 ? std::numeric_limits<double>::quiet_NaN() : walk[i];
            series.AddXY(x, y, QString(), LoadedPointColor);
        }
        ASSERT_EQ(series.XAscending(), row.ordered);
        ASSERT_TRUE(series.HasGaps());
        ZoomTo(*window.Chart, row.shown);
        ExpectPictureOfEverySegmentAndMarker(window);
    }
}

// The line of Series1: the pixels of exactly its loaded colour.
std::vector<bool> LinePixels(const QImage& picture, const QRect& area) {
    const QRgb line = ToQColor(LoadedPointColor).rgb();
    std::vector<bool> pixels;
    pixels.reserve(static_cast<std::size_t>(area.width()) *
                   static_cast<std::size_t>(area.height()));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            pixels.push_back(picture.pixel(x, y) == line);
        }
    }
    return pixels;
}

enum class LineData {
    TwoExtremes,   // the int32 extremes, one segment across every row
    SixInOnePixel, // six points 1/1000 pixel apart just left of a pixel's middle
    SquareWave,    // two levels in runs of 500, dense enough to decimate
    Spikes,        // a constant with +-2e9 every 997th point
};

enum class LineView {
    Whole,         // as a load shows it
    ThinBand,      // two left-drag zooms: 4 px tall, then 46 px, across the middle 40 %
    BetweenPoints, // a zoom that holds no point, only the segment between two
    AxisLimit,     // zoomed in until the axes go no further
};

void LoadLineData(TChart& chart, TLineSeries& series, LineData data) {
    switch (data) {
    case LineData::TwoExtremes:
        Load(series, {INT32_MAX, INT32_MIN});
        return;
    case LineData::SixInOnePixel: {
        // Where 2 px strokes move to the pixel pair to the right on Qt's
        // 1/64 px outline grid, but not yet at the pixel's middle.
        chart.BottomAxis()->SetMinMax(0, 1);
        const ChartTransform view = chart.Transform();
        const double left = std::floor(view.PlotRect().center().x()) + 0.4925;
        series.Clear();
        series.AddXY(0, 0, QString(), LoadedPointColor);
        for (int k = 0; k < 6; ++k) {
            series.AddXY(view.PixelToX(left + k * 0.001), k % 2 == 0 ? 100 : 0, QString(),
                         LoadedPointColor);
        }
        series.AddXY(1, 50, QString(), LoadedPointColor);
        return;
    }
    case LineData::SquareWave: {
        std::vector<double> values(100'000);
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = (i / 500) % 2 == 0 ? 0 : 1000;
        }
        LoadValues(series, values, 0);
        return;
    }
    case LineData::Spikes:
        LoadValues(series, MakeValues(Shape::Spikes, 100'000), 0);
        return;
    }
}

// A left drag across the middle 40 % of the plot, `height` pixels tall
// about its middle.
void ZoomBand(TChart& chart, double height) {
    const QRectF plot = chart.Transform().PlotRect();
    chart.ZoomRect(QRectF(plot.left() + 0.3 * plot.width(), plot.center().y() - height / 2,
                          0.4 * plot.width(), height));
}

void ShowLineView(TChart& chart, const TLineSeries& series, LineView view) {
    chart.SetAnimatedZoom(false);
    switch (view) {
    case LineView::Whole:
        return;
    case LineView::ThinBand:
        ZoomBand(chart, 4);
        ZoomBand(chart, 46);
        return;
    case LineView::BetweenPoints: {
        const int i = (series.Count() - 1) / 2;
        const double from = series.XValue(i);
        const double to = series.XValue(i + 1);
        chart.BottomAxis()->SetMinMax(from + 0.25 * (to - from), from + 0.75 * (to - from));
        return;
    }
    case LineView::AxisLimit:
        for (int k = 0; k < 4; ++k) {
            const QPointF centre = chart.Transform().PlotRect().center();
            chart.ZoomRect(QRectF(centre - QPointF(2, 2), QSizeF(4, 4)));
        }
        return;
    }
}

// Every view of `data`, at device pixel ratios 1 and 2 (and 1.5, a ratio
// the marker cover cannot be read at) and with the markers shown and
// hidden, against the clipped stroke of every segment and every marker: the
// markers identical, every line pixel within a pixel of the other picture's
// line both ways, and fewer than 0.05 % of the plot's pixels differing. One
// test a kind of data, so that they run side by side.
// The contract between a picture and the clipped stroke of every segment
// and every marker over `plot`: fewer than 0.05 % of its pixels differing,
// and every line pixel within a pixel of the other picture's line both ways.
void ExpectLineOfTheReference(const QImage& drawn, const QImage& expected, const QRect& plot) {
    const int differing = DifferingPixels(drawn, expected, plot);
    EXPECT_LT(differing * 2000, plot.width() * plot.height())
        << ImageDifference(expected, drawn, plot);
    const std::vector<bool> line = LinePixels(drawn, plot);
    const std::vector<bool> segments = LinePixels(expected, plot);
    EXPECT_EQ(PixelsFarFrom(segments, line, plot.width()), "") << "segment pixels left out";
    EXPECT_EQ(PixelsFarFrom(line, segments, plot.width()), "") << "line pixels of no segment";
}

void ExpectTheLineWhereItsClippedSegmentsLie(LineData data) {
    const struct {
        const char* name;
        LineView view;
    } views[] = {
        {"Whole", LineView::Whole},
        {"ThinBand", LineView::ThinBand},
        {"BetweenPoints", LineView::BetweenPoints},
        {"AxisLimit", LineView::AxisLimit},
    };
    for (const auto& v : views) {
        Chart1Window window;
        TChart& chart = *window.Chart;
        TLineSeries& series = *window.Series1;
        LoadLineData(chart, series, data);
        ShowLineView(chart, series, v.view);
        HoldView(chart);
        for (const double ratio : {1.0, 2.0, 1.5}) {
            for (const bool markers : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << v.name << " at ratio " << ratio << (markers ? ", markers" : ""));
                series.Pointer()->SetVisible(markers);
                const QRect plot = DevicePlot(chart, ratio);
                ExpectLineOfTheReference(Picture(chart, ratio), NaivePicture(chart, series, ratio),
                                         plot);
                if (markers) {
                    series.LinePen()->SetVisible(false);
                    EXPECT_EQ(ImageDifference(NaivePicture(chart, series, ratio),
                                              Picture(chart, ratio), plot),
                              "");
                    series.LinePen()->SetVisible(true);
                }
            }
        }
    }
}

TEST(ChartDecimation, TwoExtremesLieWhereTheirClippedSegmentDoesAtEveryViewAndRatio) {
    ExpectTheLineWhereItsClippedSegmentsLie(LineData::TwoExtremes);
}

TEST(ChartDecimation, SixPointsInOnePixelLieWhereTheirSegmentsDoAtEveryViewAndRatio) {
    ExpectTheLineWhereItsClippedSegmentsLie(LineData::SixInOnePixel);
}

TEST(ChartDecimation, ASquareWaveLiesWhereItsSegmentsDoAtEveryViewAndRatio) {
    ExpectTheLineWhereItsClippedSegmentsLie(LineData::SquareWave);
}

TEST(ChartDecimation, SpikesLieWhereTheirSegmentsDoAtEveryViewAndRatio) {
    ExpectTheLineWhereItsClippedSegmentsLie(LineData::Spikes);
}

// Inside its window the chart paints at a shift of the device, whole at
// ratio 2 and a half pixel at 1.5: its line, found in device pixels, still
// lies where its clipped segments do.
TEST(ChartDecimation, TheLineInsideTheWindowLiesWhereItsClippedSegmentsDo) {
    Chart1Window window;
    LoadLineData(*window.Chart, *window.Series1, LineData::SquareWave);
    HoldView(*window.Chart);
    for (const double ratio : {2.0, 1.5}) {
        SCOPED_TRACE(testing::Message() << "ratio " << ratio);
        ExpectLineOfTheReference(
            Picture(window.Window, ratio),
            NaivePicture(*window.Chart, *window.Series1, ratio, &window.Window),
            DevicePlot(*window.Chart, ratio, &window.Window));
    }
}

} // namespace
