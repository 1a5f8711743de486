/*
 * Works out where the parts of a chart go and what its axes show. ComputeChartLayout cuts the
 * frame, title and legend off the widget's rectangle, then leaves room for the axis labels; the
 * rest is the wall. The order matters: the height gives the left axis its range and ticks, the
 * widths of their labels fix the wall's left edge, and only then is the width known from which the
 * bottom axis gets its own range and ticks.
 */
#include "platform/charts/ChartLayout.h"

#include "platform/charts/TChart.h"
#include "platform/charts/TLineSeries.h"
#include "platform/charts/math/AxisLabelFormat.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

constexpr int TickLength = AxisTickLength;
constexpr int LabelGap = AxisLabelGap;
constexpr int Margin = 4;    // around the content, inside the bevels
constexpr int TitleGap = 4;  // between the title and what is below it
constexpr int Depth3D = 10;  // how far the back wall recedes in 3-D
constexpr int LegendGap = 8; // between the plot and the legend
// Keeps the plot's width and height above zero in a tiny widget, even if the wall then runs over
// the space it was given.
constexpr int MinPlotPixels = 8;

// What the points of all active series cover, and how far their markers
// reach beyond them, in pixels.
struct DataExtents {
    // The four limits mean nothing while this is false.
    bool Any = false;
    double XMin = 0;
    double XMax = 0;
    double YMin = 0;
    double YMax = 0;
    int MarginX = 0;
    int MarginY = 0;
    bool XDateTime = false;
    bool YDateTime = false;
};

DataExtents Extents(const TChart& chart) {
    DataExtents extents;
    for (int i = 0; i < chart.SeriesCount(); ++i) {
        const TLineSeries& series = *chart.Series(i);
        if (!series.Active()) {
            continue;
        }
        // Read before the extents are checked, so an active series without points still makes its
        // axis a date axis. One such series decides for the whole axis.
        extents.XDateTime = extents.XDateTime || series.XValues()->DateTime();
        extents.YDateTime = extents.YDateTime || series.YValues()->DateTime();
        if (!series.HasExtents()) {
            continue;
        }
        const TSeriesPointer& pointer = *series.Pointer();
        if (pointer.Visible() && pointer.InflateMargins()) {
            // The outline, and one pixel of air between the marker and the
            // wall's frame.
            const int outline = (pointer.Pen()->Visible() ? pointer.Pen()->Width() : 0) + 1;
            // A marker of horizontal size 4 with a visible pen of width 1 reaches 4 + 1 + 1 = 6
            // pixels. The widest reach of all series counts.
            extents.MarginX = std::max(extents.MarginX, pointer.HorizSize() + outline);
            extents.MarginY = std::max(extents.MarginY, pointer.VertSize() + outline);
        }
        // The first series sets the limits outright. Starting from the zeros above would pull 0
        // into the range, and points from 5 to 7 would show as 0 to 7.
        if (!extents.Any) {
            extents.XMin = series.MinXValue();
            extents.XMax = series.MaxXValue();
            extents.YMin = series.MinYValue();
            extents.YMax = series.MaxYValue();
            extents.Any = true;
            continue;
        }
        extents.XMin = std::min(extents.XMin, series.MinXValue());
        extents.XMax = std::max(extents.XMax, series.MaxXValue());
        extents.YMin = std::min(extents.YMin, series.MinYValue());
        extents.YMax = std::max(extents.YMax, series.MaxYValue());
    }
    return extents;
}

AxisRange ShownRange(const TChartAxis& axis, bool automatic, bool anyData, double lo, double hi,
                     double room, int margin) {
    // Fixed limits are shown exactly as set, without room for markers; `automatic` overrules them.
    if (!automatic && !axis.Automatic()) {
        return {axis.Minimum(), axis.Maximum()};
    }
    if (!anyData) {
        return NoDataRange;
    }
    return InflateRange(AutoRange(lo, hi), room, margin);
}

// Ticks finer than the labels can tell apart would repeat the same label.
double MinTickStep(const TChartAxis& axis, bool dateTime) {
    // Date values count days, so this is one second.
    constexpr double Second = 1.0 / 86400;
    return dateTime ? Second : AxisValueResolution(axis.AxisValuesFormat());
}

int BevelPixels(TChart::TPanelBevel bevel, int width) {
    // A negative width counts as no bevel, as it does in the painter, whose frame loop then draws
    // nothing.
    return bevel == TChart::bvNone ? 0 : std::max(width, 0);
}

double WidestLabel(const AxisTicks& ticks, const TChartAxis& axis, bool dateTime,
                   const QFontMetricsF& metrics) {
    double widest = 0;
    for (int i = 0; i < ticks.Count; ++i) {
        widest = std::max(
            widest, metrics.horizontalAdvance(AxisLabel(ticks.At(i), ticks.Step, axis, dateTime)));
    }
    return widest;
}

} // namespace

int FrameWidth(const TChart& chart) {
    // A single border and two bevels of width 2 make 1 + 2 + 2 = 5 pixels.
    return (chart.BorderStyle() == TChart::bsSingle ? 1 : 0) +
           BevelPixels(chart.BevelOuter(), chart.BevelWidth()) +
           BevelPixels(chart.BevelInner(), chart.BevelWidth());
}

QString AxisLabel(double value, double step, const TChartAxis& axis, bool dateTime) {
    const QLocale locale = QLocale::system();
    if (!dateTime) {
        return FormatAxisValue(value, axis.AxisValuesFormat(), locale);
    }
    // Day counts start on 1899-12-30, the epoch of the stored date values.
    constexpr double MillisecondsPerDay = 86400000.0;
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    // The value 1.5 gives noon on 1899-12-31. Rounding to the nearest millisecond keeps a fraction
    // that falls just short of a second from showing the second before.
    const QDateTime moment = epoch.addMSecs(std::llround(value * MillisecondsPerDay));
    if (step >= 1) {
        return locale.toString(moment.date(), QLocale::ShortFormat);
    }
    return locale.toString(moment, QLocale::ShortFormat);
}

ChartLayout ComputeChartLayout(const TChart& chart, bool automaticAxes,
                               const std::optional<QRect>& wall) {
    ChartLayout layout;
    const int frame = FrameWidth(chart) + Margin;
    QRectF content = QRectF(chart.rect()).adjusted(frame, frame, -frame, -frame);

    const TChartTitle& title = *chart.Title();
    if (title.Visible() && !title.Text().isEmpty()) {
        const QFontMetricsF metrics(title.Font()->ToQFont(), &chart);
        // One line spacing for each line of the title, the same step PaintTitle moves down by.
        const double height = metrics.lineSpacing() * static_cast<double>(title.Text().size());
        layout.Title = QRectF(content.left(), content.top(), content.width(), height);
        content.setTop(content.top() + height + TitleGap);
    }

    const DataExtents data = Extents(chart);
    layout.XDateTime = data.XDateTime;
    layout.YDateTime = data.YDateTime;

    if (chart.Legend()->Visible()) {
        const QFontMetricsF metrics(chart.Legend()->Font()->ToQFont(), &chart);
        double widest = 0;
        int rows = 0;
        for (int i = 0; i < chart.SeriesCount(); ++i) {
            const TLineSeries& series = *chart.Series(i);
            // Inactive series get no row here, and PaintLegend must skip the same ones or the rows
            // would not fit the box.
            if (series.Active()) {
                const QString name =
                    series.Title().isEmpty() ? series.objectName() : series.Title();
                widest = std::max(widest, metrics.horizontalAdvance(name));
                ++rows;
            }
        }
        if (rows > 0) {
            // A sample of the line, its name, and padding inside the frame.
            const double width = widest + metrics.height() * 3;
            // PaintLegend starts the name 2.5 text heights into the box: a pad of a quarter, a
            // sample of two, another pad. With a height of 16 and a widest name of 50 the box is
            // 98 wide, the name runs from 40 to 90 and 8 pixels stay free. The half height added
            // here is the pad above and below the rows.
            const double height = metrics.lineSpacing() * rows + metrics.height() / 2;
            layout.Legend =
                QRectF(content.right() - width, content.center().y() - height / 2, width, height);
            content.setRight(layout.Legend.left() - LegendGap);
        }
    }

    const TChartAxis& left = *chart.LeftAxis();
    const TChartAxis& bottom = *chart.BottomAxis();
    const QFontMetricsF leftMetrics(left.LabelsFont()->ToQFont(), &chart);
    const QFontMetricsF bottomMetrics(bottom.LabelsFont()->ToQFont(), &chart);
    layout.Depth = chart.View3D() ? Depth3D : 0;

    // A left label is centred on its tick, so the topmost one stands half its height above the
    // wall; the back wall is drawn Depth pixels higher still. Rounding puts the wall's edges on
    // whole pixels.
    const double top =
        wall ? wall->top()
             : std::round(content.top() + (left.Visible() ? leftMetrics.height() / 2 : 0) +
                          layout.Depth);
    const double bottomEdge =
        wall ? wall->bottom()
             : std::round(content.bottom() -
                          (bottom.Visible() ? TickLength + LabelGap + bottomMetrics.height() : 0));
    const double height = std::max(bottomEdge - top, double{MinPlotPixels});

    layout.Y =
        ShownRange(left, automaticAxes, data.Any, data.YMin, data.YMax, height, data.MarginY);
    const auto labelHeight = [&leftMetrics](double, double) {
        return leftMetrics.height();
    };
    // Labels of the left axis are stacked, so what limits their number is the height of a line,
    // the same for every value.
    layout.YTicks = ChooseTicks(layout.Y, height, labelHeight, MinTickStep(left, layout.YDateTime));

    const double leftRoom = left.Visible()
                                ? WidestLabel(layout.YTicks, left, layout.YDateTime, leftMetrics) +
                                      TickLength + LabelGap
                                : 0;
    // The last label of the bottom axis is centred on the wall's right edge;
    // leave room for its right half.
    const AxisRange rawX = ShownRange(bottom, automaticAxes, data.Any, data.XMin, data.XMax, 0, 0);
    // The ticks of this axis are not chosen yet, as they need the width this is a part of. The
    // labels of the range's two ends stand in for them, with a step of 1, so dates are measured
    // without a time.
    const double rightRoom = bottom.Visible()
                                 ? std::max(bottomMetrics.horizontalAdvance(
                                                AxisLabel(rawX.Min, 1, bottom, layout.XDateTime)),
                                            bottomMetrics.horizontalAdvance(
                                                AxisLabel(rawX.Max, 1, bottom, layout.XDateTime))) /
                                       2
                                 : 0;
    const double leftEdge = wall ? wall->left() : std::round(content.left() + leftRoom);
    // The back wall is also shifted right by Depth, so that much is kept free here.
    const double rightEdge =
        wall ? wall->right() : std::round(content.right() - rightRoom - layout.Depth);
    const double width = std::max(rightEdge - leftEdge, double{MinPlotPixels});

    layout.X =
        ShownRange(bottom, automaticAxes, data.Any, data.XMin, data.XMax, width, data.MarginX);
    const auto labelWidth = [&](double value, double step) {
        return bottomMetrics.horizontalAdvance(AxisLabel(value, step, bottom, layout.XDateTime));
    };
    layout.XTicks = ChooseTicks(layout.X, width, labelWidth, MinTickStep(bottom, layout.XDateTime));

    // The right and bottom of a QRect are its last pixels inside, hence the + 1: edges 10 and 110
    // give a width of 101 and a right() of 110. Passed back in as `wall`, this rectangle therefore
    // yields the same edges again.
    layout.Wall = QRect(static_cast<int>(leftEdge), static_cast<int>(top),
                        static_cast<int>(width) + 1, static_cast<int>(height) + 1);
    // Runs from the centre of the first frame pixel to the centre of the last, 10.5 to 110.5 for
    // the edges 10 and 110.
    layout.Plot = QRectF(layout.Wall.left() + 0.5, layout.Wall.top() + 0.5, width, height);
    return layout;
}
