#include "platform/charts/ChartPainter.h"

#include "platform/charts/ChartLayout.h"
#include "platform/charts/SeriesPainter.h"
#include "platform/charts/TChart.h"
#include "platform/charts/TLineSeries.h"
#include "platform/charts/math/ChartTransform.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace {

// Lines one pixel wide are filled as pixel rows and columns, which stays
// exact at every device pixel ratio.
void HLine(QPainter& painter, int left, int right, int y, const QColor& color) {
    painter.fillRect(QRect(left, y, right - left + 1, 1), color);
}

void VLine(QPainter& painter, int x, int top, int bottom, const QColor& color) {
    painter.fillRect(QRect(x, top, 1, bottom - top + 1), color);
}

// A frame of `width` pixels just inside `rect`; returns what is left inside.
QRect Frame(QPainter& painter, QRect rect, const QColor& topLeft, const QColor& bottomRight,
            int width) {
    for (int i = 0; i < width && rect.width() > 1 && rect.height() > 1; ++i) {
        HLine(painter, rect.left(), rect.right() - 1, rect.top(), topLeft);
        VLine(painter, rect.left(), rect.top(), rect.bottom() - 1, topLeft);
        HLine(painter, rect.left(), rect.right(), rect.bottom(), bottomRight);
        VLine(painter, rect.right(), rect.top(), rect.bottom(), bottomRight);
        rect.adjust(1, 1, -1, -1);
    }
    return rect;
}

QRect Bevel(QPainter& painter, const QRect& rect, TChart::TPanelBevel bevel, int width,
            const QPalette& palette) {
    if (bevel == TChart::bvNone) {
        return rect;
    }
    const QColor shadow = palette.color(QPalette::Active, QPalette::Dark);
    const QColor light = palette.color(QPalette::Active, QPalette::Light);
    return bevel == TChart::bvLowered ? Frame(painter, rect, shadow, light, width)
                                      : Frame(painter, rect, light, shadow, width);
}

void PaintPanel(QPainter& painter, const TChart& chart, const QPalette& palette) {
    QRect rect = chart.rect();
    painter.fillRect(rect, ToQColor(chart.Color(), palette));
    if (chart.BorderStyle() == TChart::bsSingle) {
        const QColor frame = palette.color(QPalette::Active, QPalette::WindowText);
        rect = Frame(painter, rect, frame, frame, 1);
    }
    rect = Bevel(painter, rect, chart.BevelOuter(), chart.BevelWidth(), palette);
    Bevel(painter, rect, chart.BevelInner(), chart.BevelWidth(), palette);
}

void PaintTitle(QPainter& painter, const TChart& chart, const ChartLayout& layout,
                const QPalette& palette) {
    if (layout.Title.isEmpty()) {
        return;
    }
    const TChartTitle& title = *chart.Title();
    const QFont font = title.Font()->ToQFont();
    const QFontMetricsF metrics(font, painter.device());
    painter.setFont(font);
    painter.setPen(ToQColor(title.Font()->Color(), palette));
    QRectF line = layout.Title;
    line.setHeight(metrics.lineSpacing());
    for (const QString& text : title.Text()) {
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop, text);
        line.translate(0, metrics.lineSpacing());
    }
}

void PaintWall(QPainter& painter, const TChart& chart, const ChartLayout& layout,
               const QPalette& palette) {
    const TChartWall& wall = *chart.BackWall();
    const QRect back = layout.Wall.translated(layout.Depth, -layout.Depth);
    if (wall.Brush()->Style() == TBrush::bsSolid) {
        painter.fillRect(back, ToQColor(wall.Brush()->Color(), palette));
    }
    if (!wall.Pen()->Visible()) {
        return;
    }
    const QColor pen = ToQColor(wall.Pen()->Color(), palette);
    const int width = std::max(wall.Pen()->Width(), 1);
    Frame(painter, back, pen, pen, width);
    if (layout.Depth > 0) {
        // The floor and the left wall, seen at an angle: their receding edges
        // join the front plane's corners to the back wall's.
        painter.save();
        painter.setPen(QPen(pen, width));
        const QRect& front = layout.Wall;
        for (const QPoint& corner : {front.topLeft(), front.bottomLeft(), front.bottomRight()}) {
            painter.drawLine(corner, corner + QPoint(layout.Depth, -layout.Depth));
        }
        painter.restore();
        HLine(painter, front.left(), front.right(), front.bottom(), pen);
        VLine(painter, front.left(), front.top(), front.bottom(), pen);
    }
}

QPen GridPen(const TChartAxis& axis, const QPalette& palette) {
    QPen pen(ToQColor(axis.Grid()->Color(), palette), std::max(axis.Grid()->Width(), 1));
    // Every other pixel, the classic dotted grid.
    pen.setDashPattern({1, 1});
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// The grid lies on the back wall, between its frame lines.
void PaintGrid(QPainter& painter, const TChart& chart, const ChartLayout& layout,
               const ChartTransform& view, const QPalette& palette) {
    const QRect back = layout.Wall.translated(layout.Depth, -layout.Depth);
    painter.save();
    const TChartAxis& left = *chart.LeftAxis();
    if (left.Visible() && left.Grid()->Visible()) {
        painter.setPen(GridPen(left, palette));
        for (int i = 0; i < layout.YTicks.Count; ++i) {
            const int row =
                static_cast<int>(std::floor(view.YToPixel(layout.YTicks.At(i)))) - layout.Depth;
            if (row > back.top() && row < back.bottom()) {
                painter.drawLine(QPointF(back.left() + 1, row + 0.5),
                                 QPointF(back.right(), row + 0.5));
            }
        }
    }
    const TChartAxis& bottom = *chart.BottomAxis();
    if (bottom.Visible() && bottom.Grid()->Visible()) {
        painter.setPen(GridPen(bottom, palette));
        for (int i = 0; i < layout.XTicks.Count; ++i) {
            const int column =
                static_cast<int>(std::floor(view.XToPixel(layout.XTicks.At(i)))) + layout.Depth;
            if (column > back.left() && column < back.right()) {
                painter.drawLine(QPointF(column + 0.5, back.top() + 1),
                                 QPointF(column + 0.5, back.bottom()));
            }
        }
    }
    painter.restore();
}

// Sets the painter up for `axis`'s labels and gives their metrics.
QFontMetricsF PrepareAxisLabels(QPainter& painter, const TChartAxis& axis,
                                const QPalette& palette) {
    const QFont font = axis.LabelsFont()->ToQFont();
    painter.setFont(font);
    painter.setPen(ToQColor(axis.LabelsFont()->Color(), palette));
    return {font, painter.device()};
}

void PaintLeftAxis(QPainter& painter, const TChartAxis& axis, const ChartLayout& layout,
                   const ChartTransform& view, const QPalette& palette) {
    if (!axis.Visible()) {
        return;
    }
    const QFontMetricsF metrics = PrepareAxisLabels(painter, axis, palette);
    const QColor tick = ToQColor(clBlack, palette);
    const int tickLeft = layout.Wall.left() - AxisTickLength;
    const double textRight = tickLeft - AxisLabelGap;
    QRectF previous;
    for (int i = 0; i < layout.YTicks.Count; ++i) {
        const double value = layout.YTicks.At(i);
        const int row = static_cast<int>(std::floor(view.YToPixel(value)));
        HLine(painter, tickLeft, layout.Wall.left() - 1, row, tick);
        const QString text = AxisLabel(value, layout.YTicks.Step, axis, layout.YDateTime);
        const double width = metrics.horizontalAdvance(text);
        const QRectF box(textRight - width, row + 0.5 - metrics.height() / 2, width,
                         metrics.height());
        if (!previous.isNull() && box.intersects(previous)) {
            continue;
        }
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
        previous = box;
    }
}

void PaintBottomAxis(QPainter& painter, const TChartAxis& axis, const ChartLayout& layout,
                     const ChartTransform& view, const QPalette& palette) {
    if (!axis.Visible()) {
        return;
    }
    const QFontMetricsF metrics = PrepareAxisLabels(painter, axis, palette);
    const QColor tick = ToQColor(clBlack, palette);
    const int tickTop = layout.Wall.bottom() + 1;
    const double textTop = tickTop + AxisTickLength + AxisLabelGap;
    QRectF previous;
    for (int i = 0; i < layout.XTicks.Count; ++i) {
        const double value = layout.XTicks.At(i);
        const int column = static_cast<int>(std::floor(view.XToPixel(value)));
        VLine(painter, column, tickTop, tickTop + AxisTickLength - 1, tick);
        const QString text = AxisLabel(value, layout.XTicks.Step, axis, layout.XDateTime);
        const double width = metrics.horizontalAdvance(text);
        const QRectF box(column + 0.5 - width / 2, textTop, width, metrics.height());
        if (!previous.isNull() && box.intersects(previous)) {
            continue;
        }
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, text);
        previous = box;
    }
}

void PaintLegend(QPainter& painter, const TChart& chart, const ChartLayout& layout,
                 const QPalette& palette) {
    if (layout.Legend.isEmpty()) {
        return;
    }
    const QRect box = layout.Legend.toAlignedRect();
    painter.fillRect(box, Qt::white);
    Frame(painter, box, Qt::black, Qt::black, 1);
    const TFont& legendFont = *chart.Legend()->Font();
    const QFont font = legendFont.ToQFont();
    const QFontMetricsF metrics(font, painter.device());
    painter.setFont(font);
    const double pad = metrics.height() / 4;
    const double sampleWidth = metrics.height() * 2;
    double top = box.top() + pad;
    for (int i = 0; i < chart.SeriesCount(); ++i) {
        const TLineSeries& series = *chart.Series(i);
        if (!series.Active()) {
            continue;
        }
        const QRectF sample(box.left() + pad, top, sampleWidth, metrics.lineSpacing());
        PaintSeriesSample(painter, series, sample, palette);
        const QString name = series.Title().isEmpty() ? series.objectName() : series.Title();
        painter.setPen(ToQColor(legendFont.Color(), palette));
        painter.drawText(QRectF(sample.right() + pad, top, box.right() - sample.right() - pad,
                                metrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, name);
        top += metrics.lineSpacing();
    }
}

void PaintRubberBand(QPainter& painter, const QRect& band) {
    painter.save();
    QPen pen(Qt::black, 1, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(band).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

} // namespace

void PaintChart(QPainter& painter, const TChart& chart, const ChartLayout& layout,
                const std::optional<QRect>& rubberBand) {
    const QPalette& palette = chart.palette();
    const ChartTransform view(layout.Plot, layout.X, layout.Y);
    painter.setRenderHint(QPainter::Antialiasing, false);
    PaintPanel(painter, chart, palette);
    const int frame = FrameWidth(chart);
    painter.setClipRect(chart.rect().adjusted(frame, frame, -frame, -frame));
    PaintTitle(painter, chart, layout, palette);
    PaintWall(painter, chart, layout, palette);
    PaintGrid(painter, chart, layout, view, palette);
    PaintLeftAxis(painter, *chart.LeftAxis(), layout, view, palette);
    PaintBottomAxis(painter, *chart.BottomAxis(), layout, view, palette);

    painter.save();
    painter.setClipRect(layout.Wall, Qt::IntersectClip);
    for (int i = 0; i < chart.SeriesCount(); ++i) {
        PaintSeries(painter, *chart.Series(i), view, palette);
    }
    painter.restore();
    for (int i = 0; i < chart.SeriesCount(); ++i) {
        PaintSeriesMarks(painter, *chart.Series(i), view, palette);
    }
    PaintLegend(painter, chart, layout, palette);
    if (rubberBand) {
        PaintRubberBand(painter, *rubberBand);
    }
}
