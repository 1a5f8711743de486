/*
 * Paints a chart from back to front according to a finished ChartLayout. PaintChart builds one
 * ChartTransform from the layout and hands it to both axes and to the series, so ticks, grid and
 * points share a mapping. Panel, title and wall come first, then the grids, scales, series, marks
 * and legend, with the rubber band on top. The helpers set the pen and font they need and mostly
 * leave them set, so none may count on finding a particular pen or font.
 */
#include "platform/charts/ChartPainter.h"

#include "platform/charts/ChartLayout.h"
#include "platform/charts/SavedState.h"
#include "platform/charts/SeriesPainter.h"
#include "platform/charts/TChart.h"
#include "platform/charts/TLineSeries.h"
#include "platform/charts/math/ChartTransform.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Lines one pixel wide are filled as pixel rows and columns, which stays
// exact at every device pixel ratio.
void HLine(QPainter& painter, int left, int right, int y, const QColor& color) {
    // Both ends are included: from 3 to 7 is 5 pixels.
    painter.fillRect(QRect(left, y, right - left + 1, 1), color);
}

void VLine(QPainter& painter, int x, int top, int bottom, const QColor& color) {
    painter.fillRect(QRect(x, top, 1, bottom - top + 1), color);
}

// A frame of `width` pixels just inside `rect`; returns what is left inside.
QRect Frame(QPainter& painter, QRect rect, const QColor& topLeft, const QColor& bottomRight,
            int width) {
    // Stops once the rectangle is down to a pixel in either direction, so a wide bevel on a small
    // chart cannot turn it inside out.
    for (int i = 0; i < width && rect.width() > 1 && rect.height() > 1; ++i) {
        // The top and left lines stop a pixel short, which leaves the top right and bottom left
        // corners to the other colour.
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
    // Light falls from the top left: a lowered bevel is dark there, a raised one light.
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
    // Each step paints inside what the one before left over. Together they take up FrameWidth
    // pixels a side, which PaintChart relies on for its clip.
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
    // The back wall is the front rectangle moved right and up; in a flat chart the two coincide.
    const QRect back = layout.Wall.translated(layout.Depth, -layout.Depth);
    if (wall.Brush()->Style() == TBrush::bsSolid) {
        painter.fillRect(back, ToQColor(wall.Brush()->Color(), palette));
    }
    // Without a pen the receding edges and the front lines of a 3-D chart are left out too.
    if (!wall.Pen()->Visible()) {
        return;
    }
    const QColor pen = ToQColor(wall.Pen()->Color(), palette);
    const int width = std::max(wall.Pen()->Width(), 1);
    Frame(painter, back, pen, pen, width);
    if (layout.Depth > 0) {
        // The floor and the left wall, seen at an angle: their receding edges
        // join the front plane's corners to the back wall's.
        const QRect& front = layout.Wall;
        {
            const SavedState saved(painter);
            painter.setPen(QPen(pen, width));
            // The top right corner is missing because only the floor and the left wall are drawn,
            // and neither touches it.
            for (const QPoint& corner :
                 {front.topLeft(), front.bottomLeft(), front.bottomRight()}) {
                painter.drawLine(corner, corner + QPoint(layout.Depth, -layout.Depth));
            }
        }
        HLine(painter, front.left(), front.right(), front.bottom(), pen);
        VLine(painter, front.left(), front.top(), front.bottom(), pen);
    }
}

// An axis along the left or the bottom side of the wall. The two sides are
// one drawing mirrored across the diagonal: each tick has a position along
// the side, its grid line runs across the back wall and its mark stands out
// across the side; only where a label sits beside its mark differs.
class AxisPainter {
public:
    enum class Side { Left, Bottom };

    AxisPainter(QPainter& painter, const TChart& chart, Side side, const ChartLayout& layout,
                const ChartTransform& view, const QPalette& palette)
        : painter_(painter), axis_(side == Side::Left ? *chart.LeftAxis() : *chart.BottomAxis()),
          ticks_(side == Side::Left ? layout.YTicks : layout.XTicks),
          dateTime_(side == Side::Left ? layout.YDateTime : layout.XDateTime),
          vertical_(side == Side::Left), view_(view), palette_(palette) {
        // From here on positions are "along" the axis and "across" it. For the left axis along
        // means rows and across means columns; for the bottom axis it is the reverse.
        const QRect back = layout.Wall.translated(layout.Depth, -layout.Depth);
        if (vertical_) {
            back_ = {back.top(), back.bottom(), back.left(), back.right()};
            // Towards the back wall a row moves up, so the shift is negative here and positive for
            // the bottom axis.
            backShift_ = -layout.Depth;
            // With the wall's left at 40 the marks cover columns 36 to 39 and the labels end at
            // 34.
            markStart_ = layout.Wall.left() - AxisTickLength;
            labelEdge_ = markStart_ - AxisLabelGap;
            labelAlignment_ = Qt::AlignRight | Qt::AlignVCenter;
        } else {
            back_ = {back.left(), back.right(), back.top(), back.bottom()};
            backShift_ = layout.Depth;
            markStart_ = layout.Wall.bottom() + 1;
            // With the wall's bottom at 200 the marks start in row 201 and the labels at 207.
            labelEdge_ = markStart_ + AxisTickLength + AxisLabelGap;
            labelAlignment_ = Qt::AlignHCenter | Qt::AlignTop;
        }
    }

    /// The dotted line at each tick, on the back wall between its frame lines.
    void PaintGrid() const {
        if (!axis_.Visible() || !axis_.Grid()->Visible()) {
            return;
        }
        const SavedState saved(painter_);
        QPen pen(ToQColor(axis_.Grid()->Color(), palette_), std::max(axis_.Grid()->Width(), 1));
        // Every other pixel, the classic dotted grid.
        pen.setDashPattern({1, 1});
        pen.setCapStyle(Qt::FlatCap);
        painter_.setPen(pen);
        for (int i = 0; i < ticks_.Count; ++i) {
            const int along = TickPixel(ticks_.At(i)) + backShift_;
            // A tick on the wall's own frame gets no grid line, which would otherwise be drawn
            // over the frame.
            if (along > back_.AlongFirst && along < back_.AlongLast) {
                // Half a pixel puts the line on the centre of its pixel row or column; with flat
                // caps it fills just the pixels between the two frame lines.
                painter_.drawLine(Point(along + 0.5, back_.AcrossFirst + 1),
                                  Point(along + 0.5, back_.AcrossLast));
            }
        }
    }

    /// The tick marks outside the wall and their labels; a label that would
    /// overlap the last one drawn is left out.
    void PaintScale() const {
        if (!axis_.Visible()) {
            return;
        }
        const QFont font = axis_.LabelsFont()->ToQFont();
        painter_.setFont(font);
        painter_.setPen(ToQColor(axis_.LabelsFont()->Color(), palette_));
        const QFontMetricsF metrics(font, painter_.device());
        const QColor mark = ToQColor(clBlack, palette_);
        QRectF previous;
        for (int i = 0; i < ticks_.Count; ++i) {
            const double value = ticks_.At(i);
            const int along = TickPixel(value);
            // Drawn before the overlap check, so a tick whose label is left out keeps its mark.
            painter_.fillRect(Rect(along, markStart_, 1, AxisTickLength), mark);
            const QString text = AxisLabel(value, ticks_.Step, axis_, dateTime_);
            const QRectF box = LabelBox(along, metrics.horizontalAdvance(text), metrics.height());
            // Compared with the last label drawn, not the last tick. Labels 30 wide on ticks 20
            // apart cover 0 to 30, 20 to 50 and 40 to 70: the second is left out, the third drawn.
            if (!previous.isNull() && box.intersects(previous)) {
                continue;
            }
            painter_.drawText(box, static_cast<int>(labelAlignment_), text);
            previous = box;
        }
    }

private:
    // The back wall's extent in the side's own terms.
    struct Extent {
        int AlongFirst;
        int AlongLast;
        int AcrossFirst;
        int AcrossLast;
    };

    // The pixel row (left side) or column (bottom side) of a tick at `value`
    // on the front plane.
    int TickPixel(double value) const {
        // The centre of a pixel, such as 40.5, gives that pixel, 40. Rounding down also holds left
        // of and above zero, where a plain cast would turn -0.5 into 0.
        return static_cast<int>(
            std::floor(vertical_ ? view_.YToPixel(value) : view_.XToPixel(value)));
    }

    QPointF Point(double along, double across) const {
        return vertical_ ? QPointF(across, along) : QPointF(along, across);
    }

    QRect Rect(int along, int across, int alongSize, int acrossSize) const {
        return vertical_ ? QRect(across, along, acrossSize, alongSize)
                         : QRect(along, across, alongSize, acrossSize);
    }

    // A label of `width` x `height` centred on the mark at `along`, its near
    // edge at labelEdge_.
    QRectF LabelBox(int along, double width, double height) const {
        if (vertical_) {
            // Left labels are set against their right edge, so longer ones grow away from the
            // wall.
            return {labelEdge_ - width, along + 0.5 - height / 2, width, height};
        }
        return {along + 0.5 - width / 2, labelEdge_, width, height};
    }

    // The references below are kept, not copied: layout, view and palette must outlive this
    // object, as they do in PaintChart.
    QPainter& painter_;
    const TChartAxis& axis_;
    const AxisTicks& ticks_;
    bool dateTime_;
    bool vertical_;
    const ChartTransform& view_;
    const QPalette& palette_;
    Extent back_{};
    int backShift_ = 0;
    int markStart_ = 0;
    double labelEdge_ = 0;
    Qt::Alignment labelAlignment_;
};

void PaintLegend(QPainter& painter, const TChart& chart, const ChartLayout& layout,
                 const QPalette& palette) {
    if (layout.Legend.isEmpty()) {
        return;
    }
    // Rounds outwards to whole pixels, so the box is never smaller than the layout's.
    const QRect box = layout.Legend.toAlignedRect();
    painter.fillRect(box, Qt::white);
    Frame(painter, box, Qt::black, Qt::black, 1);
    const TFont& legendFont = *chart.Legend()->Font();
    const QFont font = legendFont.ToQFont();
    const QFontMetricsF metrics(font, painter.device());
    painter.setFont(font);
    // The pad and sample width are built into the box size in ComputeChartLayout; change them in
    // both places.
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
        // Set again for each row, as the sample before it is drawn in the series' own look.
        painter.setPen(ToQColor(legendFont.Color(), palette));
        painter.drawText(QRectF(sample.right() + pad, top, box.right() - sample.right() - pad,
                                metrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, name);
        top += metrics.lineSpacing();
    }
}

void PaintRubberBand(QPainter& painter, const QRect& band) {
    const SavedState saved(painter);
    QPen pen(Qt::black, 1, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A one pixel pen centred on the rectangle's edge would spill over the right and bottom. Moved
    // in by half a pixel, a band 10 wide at 0 is drawn from 0.5 to 9.5, on its outermost pixels.
    painter.drawRect(QRectF(band).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace

void PaintChart(QPainter& painter, const TChart& chart, const ChartLayout& layout,
                const std::optional<QRect>& rubberBand) {
    const QPalette& palette = chart.palette();
    const ChartTransform view(layout.Plot, layout.X, layout.Y);
    painter.setRenderHint(QPainter::Antialiasing, false);
    PaintPanel(painter, chart, palette);
    const int frame = FrameWidth(chart);
    // Set after the panel, which needs the full area; from here on a long title or label cannot
    // paint over the border and bevels.
    painter.setClipRect(chart.rect().adjusted(frame, frame, -frame, -frame));
    PaintTitle(painter, chart, layout, palette);
    PaintWall(painter, chart, layout, palette);
    const AxisPainter left(painter, chart, AxisPainter::Side::Left, layout, view, palette);
    const AxisPainter bottom(painter, chart, AxisPainter::Side::Bottom, layout, view, palette);
    left.PaintGrid();
    bottom.PaintGrid();
    left.PaintScale();
    bottom.PaintScale();

    {
        const SavedState saved(painter);
        // Intersecting keeps the clip set above in force. Lines leading to points outside a zoomed
        // view are cut off at the front wall.
        painter.setClipRect(layout.Wall, Qt::IntersectClip);
        for (int i = 0; i < chart.SeriesCount(); ++i) {
            PaintSeries(painter, *chart.Series(i), view, palette);
        }
    }
    // Marks come in a loop of their own, outside the wall's clip, so they may reach past the wall
    // and no later series line covers them.
    for (int i = 0; i < chart.SeriesCount(); ++i) {
        PaintSeriesMarks(painter, *chart.Series(i), view, palette);
    }
    PaintLegend(painter, chart, layout, palette);
    if (rubberBand) {
        PaintRubberBand(painter, *rubberBand);
    }
}
