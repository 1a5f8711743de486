#include "platform/charts/SeriesPainter.h"

#include "platform/charts/PixelLayer.h"
#include "platform/charts/PointerShape.h"
#include "platform/charts/SavedState.h"
#include "platform/charts/TLineSeries.h"
#include "platform/charts/density/DrawingChoice.h"
#include "platform/charts/density/LineDecimation.h"
#include "platform/charts/density/MarkerCover.h"
#include "platform/charts/density/MarkerPositions.h"
#include "platform/charts/density/PixelGeometry.h"
#include "platform/charts/density/UncoveredLine.h"
#include "platform/charts/math/AxisLabelFormat.h"
#include "platform/charts/math/ChartTransform.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

namespace {

QColor PointColor(std::uint32_t value, const TLineSeries& series, const QPalette& palette) {
    const TColor color = value == clDefaultPointColor.Value ? series.SeriesColor() : TColor{value};
    return ToQColor(color, palette);
}

int LineWidth(const TLineSeries& series) {
    return std::max(series.LinePen()->Width(), 1);
}

QPen LinePen(const QColor& color, double width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

bool Finite(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

// Strokes the polylines of `drawing` and fills its spans, in their order.
// With a layer, the spans are written into it instead, which only keeps the
// picture when the layer's colours are the same as the line's there: see
// LayerKeepsTheLine. There they are all one colour, and are marked first and
// written together.
void DrawLine(QPainter& painter, const TLineSeries& series, const LineDrawing& drawing,
              double width, const QPalette& palette, PixelLayer* layer) {
    std::uint32_t penColor = 0;
    bool penSet = false;
    // Neighbouring spans mostly share a colour: it is looked up once a run
    // of them, not once a span.
    std::uint32_t spanValue = 0;
    QColor spanColor;
    bool spanSet = false;
    drawing.ForEachInOrder(
        [&](const LineSpan& span) {
            if (layer != nullptr) {
                layer->Mark(span.Pixels);
                return;
            }
            if (!spanSet || span.Color != spanValue) {
                spanColor = PointColor(span.Color, series, palette);
                spanValue = span.Color;
                spanSet = true;
            }
            painter.fillRect(span.Pixels, spanColor);
        },
        [&](const Polyline& line) {
            if (!penSet || line.Color != penColor) {
                painter.setPen(LinePen(PointColor(line.Color, series, palette), width));
                penColor = line.Color;
                penSet = true;
            }
            painter.drawPolyline(line.Points.data(), static_cast<int>(line.Points.size()));
        });
    if (layer != nullptr && !drawing.Spans.empty()) {
        layer->FillMarked(PointColor(drawing.Spans.front().Color, series, palette).rgba());
    }
}

// Whether the spans of `drawing` can go into a layer drawn over its
// polylines: only where all of them have one opaque colour does it not
// matter that the polylines are painted first.
bool LayerKeepsTheLine(const TLineSeries& series, const LineDrawing& drawing,
                       const QPalette& palette) {
    if (drawing.Spans.empty()) {
        return true;
    }
    const std::uint32_t color = drawing.Spans.front().Color;
    const auto same = [color](const auto& part) {
        return part.Color == color;
    };
    return PointColor(color, series, palette).alpha() == 255 &&
           std::all_of(drawing.Spans.begin(), drawing.Spans.end(), same) &&
           std::all_of(drawing.Lines.begin(), drawing.Lines.end(), same);
}

// Rectangles are drawn as filled pixel blocks, outline first, so that the
// marker covers exactly the pixels from centre - size to centre + size at any
// device pixel ratio.
void PaintRectangles(QPainter& painter, std::span<const QPointF> centres, int horiz, int vert,
                     const QColor* outline, const QColor* fill) {
    const int width = 2 * horiz + 1;
    const int height = 2 * vert + 1;
    const bool hollow = outline != nullptr && fill != nullptr && horiz > 0 && vert > 0;
    const QColor* const block = outline != nullptr ? outline : fill;
    if (block == nullptr) {
        return;
    }
    // Whole-pixel rectangles take the painter's fastest fill.
    for (const QPointF& centre : centres) {
        const QRect outer(static_cast<int>(std::floor(centre.x())) - horiz,
                          static_cast<int>(std::floor(centre.y())) - vert, width, height);
        painter.fillRect(outer, *block);
        if (hollow) {
            painter.fillRect(outer.adjusted(1, 1, -1, -1), *fill);
        }
    }
}

void PaintMarkersAt(QPainter& painter, const TLineSeries& series, std::span<const QPointF> centres,
                    const QPalette& palette) {
    const TSeriesPointer& pointer = *series.Pointer();
    const TPen& pen = *pointer.Pen();
    const TBrush& brush = *pointer.Brush();
    const QColor outlineColor = ToQColor(pen.Color(), palette);
    const QColor fillColor = ToQColor(brush.Color(), palette);
    const QColor* const outline = pen.Visible() && pen.Width() > 0 ? &outlineColor : nullptr;
    const QColor* const fill = brush.Style() == TBrush::bsSolid ? &fillColor : nullptr;
    const auto style = pointer.Style();
    if (style == TSeriesPointer::psRectangle && (outline == nullptr || pen.Width() == 1)) {
        PaintRectangles(painter, centres, pointer.HorizSize(), pointer.VertSize(), outline, fill);
        return;
    }
    if (style == TSeriesPointer::psSmallDot) {
        PaintRectangles(painter, centres, 0, 0, nullptr, fill != nullptr ? fill : outline);
        return;
    }
    // The unit shape is scaled once per paint and only moved for each point.
    const QPainterPath shape =
        QTransform::fromScale(pointer.HorizSize(), pointer.VertSize()).map(UnitPointerShape(style));
    const bool stroke = PointerShapeIsStroke(style);
    if (stroke) {
        const QColor& color = outline != nullptr ? *outline : fillColor;
        painter.setPen(QPen(color, std::max(pen.Width(), 1)));
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setPen(outline != nullptr ? QPen(*outline, pen.Width()) : QPen(Qt::NoPen));
        painter.setBrush(fill != nullptr ? QBrush(*fill) : QBrush(Qt::NoBrush));
    }
    for (const QPointF& centre : centres) {
        painter.drawPath(shape.translated(centre));
    }
}

// The marker cover's picture: its covered pixels in the outline colour, then
// the centres that keep the fill colour.
void PaintCover(QPainter& painter, const MarkerCover& cover, const QColor& outline,
                const QColor& fill, PixelLayer* layer) {
    if (layer != nullptr) {
        const QRgb outlineRgb = outline.rgba();
        const QRgb fillRgb = fill.rgba();
        layer->MarkBits(cover.Box(), cover.CoveredBits(), cover.WordsPerColumn());
        layer->FillMarked(outlineRgb);
        layer->FillPixels(cover.KeptCentres(), fillRgb);
        return;
    }
    // Whole-pixel rectangles without a pen fill exactly their pixels, like
    // fillRect, and one call for all of them saves a call per run.
    std::vector<QRect> runs;
    cover.ForEachCoveredRun([&runs](const QRect& run) { runs.push_back(run); });
    painter.setPen(Qt::NoPen);
    painter.setBrush(outline);
    painter.drawRects(runs.data(), static_cast<int>(runs.size()));
    runs.clear();
    for (const QPoint& pixel : cover.KeptCentres()) {
        runs.emplace_back(pixel, QSize(1, 1));
    }
    painter.setBrush(fill);
    painter.drawRects(runs.data(), static_cast<int>(runs.size()));
}

// The device pixels of a painter whose transform is a uniform scale other
// than 1 (a device pixel ratio, QT_SCALE_FACTOR), and a shift. Qt strokes
// the line in device pixels, so the line's spans and cuts are found there
// too: in logical pixels a dense column's span would fill whole logical
// pixels where the stroke fills half of them.
struct DevicePixels {
    double Ratio = 1;
    // Device pixels from the scaled view's pixels to the device's: none
    // where the ratio and the shift are whole, and the shift stays in World.
    QPointF Offset;
    // The painter's world transform under which coordinates are the pixels
    // of View().
    QTransform World;
    // The ratio where every device pixel lies in one logical pixel of the
    // marker cover, whole and with no offset; 0 otherwise.
    int CoverRatio = 0;

    ChartTransform View(const ChartTransform& view) const {
        return ScaledView(view, Ratio, Offset);
    }
};

bool Whole(double value) {
    return value == std::round(value) && std::abs(value) < (1 << 24);
}

// Beyond this the marker cover is not read at the ratio: the device's pixel
// numbers would outgrow int.
constexpr double MaxCoverRatio = 64;

// Nothing when the painter paints logical pixels one to one, or through a
// transform that is not a uniform scale and a shift (no scaled view holds
// that); then the line is found in logical pixels.
std::optional<DevicePixels> DeviceScale(const QPainter& painter) {
    const QTransform device = painter.deviceTransform();
    const double ratio = device.m11();
    if (device.type() != QTransform::TxScale || ratio != device.m22() || !(ratio > 0)) {
        return std::nullopt;
    }
    const QTransform toDevice = device.inverted() * painter.worldTransform();
    if (Whole(ratio) && ratio <= MaxCoverRatio && Whole(device.dx()) && Whole(device.dy())) {
        const QTransform shift = QTransform::fromTranslate(device.dx(), device.dy());
        return DevicePixels{ratio, {}, shift * toDevice, static_cast<int>(ratio)};
    }
    return DevicePixels{ratio, {device.dx(), device.dy()}, toDevice, 0};
}

// The line of `data` in `view`, in the pixels `device` paints (the view's
// own without it), less what the marker cover hides where there is one.
LineDrawing FindLine(const SeriesData& data, const ChartTransform& view, int width,
                     const MarkerCover* cover, const std::optional<DevicePixels>& device) {
    if (!device) {
        return cover != nullptr ? UncoveredLine(data, view, *cover, width)
                                : DecimateLine(data, view, width);
    }
    if (cover != nullptr && device->CoverRatio != 0) {
        return UncoveredLine(data, view, *cover, width, device->CoverRatio);
    }
    return DecimateLine(data, device->View(view), width * device->Ratio);
}

} // namespace

void PaintSeries(QPainter& painter, const TLineSeries& series, const ChartTransform& view,
                 const QPalette& palette) {
    const TSeriesPointer& pointer = *series.Pointer();
    const DrawingChoice choice = ChooseDrawing({
        .Active = series.Active(),
        .HasPoints = series.Count() != 0,
        .XAscending = series.XAscending(),
        .HasGaps = series.HasGaps(),
        .LineVisible = series.LinePen()->Visible(),
        .LineWidth = series.LinePen()->Width(),
        .MarkersVisible = pointer.Visible(),
        .RectangleMarkers = pointer.Style() == TSeriesPointer::psRectangle,
        .MarkerHorizSize = pointer.HorizSize(),
        .MarkerVertSize = pointer.VertSize(),
        .MarkerPenVisible = pointer.Pen()->Visible(),
        .MarkerPenWidth = pointer.Pen()->Width(),
        .MarkerBrushSolid = pointer.Brush()->Style() == TBrush::bsSolid,
    });
    if (choice.Nothing()) {
        return;
    }
    // The markers' cover comes first: where it hides the line, the line is
    // not even decimated.
    const SeriesData data = series.Data();
    std::optional<MarkerCover> cover;
    if (choice.Markers == MarkerPicture::Cover) {
        cover.emplace(data, view);
    }
    const std::optional<DevicePixels> device = DeviceScale(painter);
    LineDrawing line;
    const int width = LineWidth(series);
    if (choice.Line) {
        line = FindLine(data, view, width, cover ? &*cover : nullptr, device);
    }

    const SavedState saved(painter);
    const QColor outline = ToQColor(pointer.Pen()->Color(), palette);
    const QColor fill = ToQColor(pointer.Brush()->Color(), palette);
    std::optional<PixelLayer> layer;
    if (device) {
        // The line in device pixels, in a layer of its own; the markers
        // after it in logical pixels, as every marker is drawn.
        const SavedState logical(painter);
        painter.setWorldTransform(device->World);
        if (!line.Spans.empty() && LayerKeepsTheLine(series, line, palette)) {
            layer = PixelLayer::For(painter, ClipPixels(device->View(view)));
        }
        DrawLine(painter, series, line, width * device->Ratio, palette, layer ? &*layer : nullptr);
        if (layer) {
            layer->DrawWith(painter);
            layer.reset();
        }
    } else {
        // The cover goes into the layer with the spans, or neither does.
        const bool layerFits =
            cover ? outline.alpha() == 255 && fill.alpha() == 255 : !line.Spans.empty();
        if (layerFits && LayerKeepsTheLine(series, line, palette)) {
            layer = PixelLayer::For(painter, ClipPixels(view));
        }
        DrawLine(painter, series, line, width, palette, layer ? &*layer : nullptr);
    }
    if (cover) {
        // Over the line's spans in the layer, as over the line itself.
        PaintCover(painter, *cover, outline, fill, layer ? &*layer : nullptr);
    }
    if (layer) {
        layer->DrawWith(painter);
    }
    if (choice.Markers == MarkerPicture::EachPixel) {
        PaintMarkersAt(painter, series, MarkerPositions(data, view), palette);
    }
}

void PaintSeriesMarks(QPainter& painter, const TLineSeries& series, const ChartTransform& view,
                      const QPalette& palette) {
    const TSeriesMarks& marks = *series.Marks();
    if (!series.Active() || !marks.Visible() || series.Count() == 0) {
        return;
    }
    const SeriesData data = series.Data();
    std::size_t first = 0;
    std::size_t last = data.X.size();
    if (series.XAscending()) {
        std::tie(first, last) = VisibleIndexRange(data.X, view.XRange().Min, view.XRange().Max);
    }
    // At most one candidate every few pixels: more could never all be shown
    // without covering each other.
    constexpr double PixelsPerCandidate = 4;
    const auto candidates =
        static_cast<std::size_t>(std::max(view.PlotRect().width() / PixelsPerCandidate, 1.0));
    const std::size_t stride = std::max<std::size_t>((last - first) / candidates, 1);

    const SavedState saved(painter);
    const QFont font = marks.Font()->ToQFont();
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const QColor text = ToQColor(marks.Font()->Color(), palette);
    const QColor box(255, 255, 225);
    const QString format(DefaultAxisValuesFormat);
    const QLocale locale = QLocale::system();
    const QRectF cull = view.PlotRect();
    QRectF previous;
    for (std::size_t i = first; i < last; i += stride) {
        const QPointF point = view.PlotToPixels(data.X[i], data.Y[i]);
        if (!Finite(data.X[i], data.Y[i]) || !cull.contains(point)) {
            continue;
        }
        const QString label = series.Label(static_cast<int>(i));
        const QString shown = label.isEmpty() ? FormatAxisValue(data.Y[i], format, locale) : label;
        const QSizeF size(metrics.horizontalAdvance(shown) + 6, metrics.height() + 2);
        const double bottom = std::round(point.y()) - marks.ArrowLength();
        const QRectF frame(std::round(point.x() - size.width() / 2), bottom - size.height(),
                           std::round(size.width()), std::round(size.height()));
        if (!previous.isNull() && frame.intersects(previous)) {
            continue;
        }
        painter.setPen(QPen(QColor(128, 128, 128), 1));
        painter.drawLine(QPointF(point.x(), point.y()), QPointF(point.x(), bottom));
        painter.fillRect(frame, box);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        painter.setPen(text);
        painter.drawText(frame, Qt::AlignCenter, shown);
        previous = frame;
    }
}

void PaintSeriesSample(QPainter& painter, const TLineSeries& series, const QRectF& sample,
                       const QPalette& palette) {
    const SavedState saved(painter);
    const double y = std::floor(sample.center().y()) + 0.5;
    if (series.LinePen()->Visible()) {
        painter.setPen(LinePen(ToQColor(series.SeriesColor(), palette), LineWidth(series)));
        painter.drawLine(QPointF(sample.left(), y), QPointF(sample.right(), y));
    }
    if (series.Pointer()->Visible()) {
        const QPointF centre(std::floor(sample.center().x()) + 0.5, y);
        PaintMarkersAt(painter, series, std::span<const QPointF>(&centre, 1), palette);
    }
}
