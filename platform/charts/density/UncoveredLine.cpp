#include "platform/charts/density/UncoveredLine.h"

#include "platform/charts/density/MarkerCover.h"
#include "platform/charts/density/SegmentClip.h"
#include "platform/charts/math/ChartTransform.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace {

// A stroke reaches the pixels whose centre lies within half its width of the
// segment; this much more allows for the rasteriser's rounding.
constexpr double StrokeSlack = 0.25;

// Columns that are not steady are decimated together when fewer steady
// columns than this lie between them: each decimation looks ClipMarginPixels
// beyond its columns on both sides, and joining costs less than that.
constexpr int JoinGapColumns = 2 * static_cast<int>(ClipMarginPixels);

// The pixels whose centres lie within `reach` of the box from (left, top) to
// (right, bottom) (pixels): they hold every pixel that a stroke of that reach
// inside the box can touch, so if the markers cover them all, the stroke
// cannot show. Nothing when the box is too large for whole pixels in int,
// which no marker cover covers anyway.
std::optional<QRect> StrokeReach(double left, double top, double right, double bottom,
                                 double reach) {
    const auto first = [reach](double lo) {
        return std::ceil(lo - reach - 0.5);
    };
    const auto last = [reach](double hi) {
        return std::floor(hi + reach - 0.5);
    };
    const double column = first(left);
    const double row = first(top);
    const double columnEnd = last(right);
    const double rowEnd = last(bottom);
    // Far beyond any plot, so never covered; within it the pixel numbers
    // are small enough for int.
    constexpr double Farthest = 1 << 24;
    const auto near = [](double pixel) {
        return std::abs(pixel) < Farthest;
    };
    if (!(near(column) && near(row) && near(columnEnd) && near(rowEnd))) {
        return std::nullopt;
    }
    return QRect(QPoint(static_cast<int>(column), static_cast<int>(row)),
                 QPoint(static_cast<int>(columnEnd), static_cast<int>(rowEnd)));
}

// The marker cover as seen on a device with `ratio` device pixels to each of
// its pixels, whole: device pixel d lies in the cover's pixel d / ratio.
class DeviceCover {
public:
    DeviceCover(const MarkerCover& cover, int ratio) : cover_(cover), ratio_(ratio) {}

    int Ratio() const { return ratio_; }

    /// Whether every device pixel of `pixels` is covered.
    bool Covers(const QRect& pixels) const { return cover_.Covers(CoverPixels(pixels)); }

    /// The rows of `pixels` (device pixels, one column wide) from the first
    /// that no marker covers to the last; empty when the markers cover all.
    QRect UncoveredExtent(const QRect& pixels) const {
        if (ratio_ == 1 || pixels.isEmpty()) {
            return cover_.UncoveredExtent(pixels);
        }
        const QRect shown = cover_.UncoveredExtent(CoverPixels(pixels));
        if (shown.isEmpty()) {
            return {};
        }
        const int top = std::max(pixels.top(), shown.top() * ratio_);
        const int bottom = std::min(pixels.bottom(), shown.bottom() * ratio_ + ratio_ - 1);
        return {pixels.left(), top, 1, bottom - top + 1};
    }

private:
    int Down(int pixel) const {
        return pixel >= 0 ? pixel / ratio_ : -((-pixel + ratio_ - 1) / ratio_);
    }
    // The cover's pixels that hold the device pixels of `pixels`.
    QRect CoverPixels(const QRect& pixels) const {
        if (ratio_ == 1) {
            return pixels;
        }
        return {QPoint(Down(pixels.left()), Down(pixels.top())),
                QPoint(Down(pixels.right()), Down(pixels.bottom()))};
    }

    const MarkerCover& cover_;
    int ratio_;
};

// Collects the segments to draw into polylines of one colour, each cut to
// the clip box, leaving out each piece that lies wholly under the markers.
class UncoveredPieces {
public:
    UncoveredPieces(const DeviceCover& cover, const QRectF& clip, double width)
        : cover_(cover), clip_(clip), reach_(width / 2.0 + StrokeSlack) {}

    void Segment(QPointF from, QPointF to, std::uint32_t color) {
        const auto clipped = ClipSegment(from, to, clip_);
        if (!clipped) {
            Flush();
            return;
        }
        const auto [a, b] = *clipped;
        if (Hidden(a, b)) {
            Flush();
            return;
        }
        if (current_.Points.empty() || current_.Points.back() != a || current_.Color != color ||
            current_.Points.size() >= MaxPolylinePoints) {
            Flush();
            current_.Color = color;
            current_.Points.push_back(a);
        }
        current_.Points.push_back(b);
    }

    /// Whether the markers hide every stroke between points that lie in the
    /// box from (left, top) to (right, bottom) (pixels), and every piece of
    /// one. The box is grown by a hair first: the ends of a piece cut from a
    /// segment are rounded, and may stray from the segment's box by as much.
    bool HidesAllWithin(double left, double top, double right, double bottom) const {
        constexpr double Hair = 1.0 / 1024;
        const std::optional<QRect> reached =
            StrokeReach(left - Hair, top - Hair, right + Hair, bottom + Hair, reach_);
        return reached && cover_.Covers(*reached);
    }

    void Line(const Polyline& line) {
        for (std::size_t i = 1; i < line.Points.size(); ++i) {
            Segment(line.Points[i - 1], line.Points[i], line.Color);
        }
        Flush();
    }

    /// Takes in a decimation, each span cut to the rows from its first that
    /// no marker covers to its last. The rows between are filled too, and
    /// the markers painted over them: one fill per column costs less than
    /// the many short runs between the markers of dense data.
    void Drawing(const LineDrawing& drawing) {
        drawing.ForEachInOrder(
            [&](const LineSpan& span) {
                const QRect shown = cover_.UncoveredExtent(span.Pixels);
                if (!shown.isEmpty()) {
                    Flush();
                    spans_.push_back({shown, span.Color, pieces_.size()});
                }
            },
            [&](const Polyline& line) { Line(line); });
    }

    LineDrawing Finish() {
        Flush();
        return {std::move(pieces_), std::move(spans_)};
    }

private:
    bool Hidden(QPointF a, QPointF b) const {
        const std::optional<QRect> reached =
            StrokeReach(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                        std::max(a.y(), b.y()), reach_);
        return reached && cover_.Covers(*reached);
    }

    void Flush() {
        if (current_.Points.size() >= 2) {
            pieces_.push_back(std::move(current_));
        }
        current_ = {};
    }

    const DeviceCover& cover_;
    QRectF clip_;  // pixels: what a segment is cut to
    double reach_; // pixels
    std::vector<Polyline> pieces_;
    std::vector<LineSpan> spans_;
    Polyline current_;
};

// A view of the same mapping as `view`, narrowed to the pixel columns
// [left, right]: DecimateLine then looks only at the points there.
ChartTransform Narrowed(const ChartTransform& view, int left, int right) {
    const QRectF plot = view.PlotRect();
    const QRectF band(left, plot.top(), right + 1 - left, plot.height());
    return {band, {view.PixelToX(band.left()), view.PixelToX(band.right())}, view.YRange()};
}

// Whether the markers hide every segment ending at a point of `column`, that
// arriving from the point before included (unless the column's first point
// is the first of all, `first`), and so every piece and span that decimating
// them draws: the pixels within the stroke's reach of their box are covered.
bool Sealed(const SeriesData& data, const ChartTransform& view, const SummaryPyramid* pyramid,
            std::size_t first, const MarkerCover::Column& column, const UncoveredPieces& pieces) {
    const std::size_t from = column.First > first ? column.First - 1 : column.First;
    // Bounds wider than the column's extremes only ask more of the markers.
    const auto [min, max] = pyramid->Bounds(from, column.Last);
    const double high = ClampPixel(view.YToPixel(max));
    const double low = ClampPixel(view.YToPixel(min));
    return pieces.HidesAllWithin(data.PixelAt(view, from).x(), std::min(high, low),
                                 data.PixelAt(view, column.Last - 1).x(), std::max(high, low));
}

} // namespace

LineDrawing UncoveredLine(const SeriesData& data, const ChartTransform& view,
                          const MarkerCover& cover, double width, int ratio) {
    // Everything below is in device pixels; only the cover's columns are in
    // the view's.
    const ChartTransform device = ratio == 1 ? view : ScaledView(view, ratio);
    const DeviceCover deviceCover(cover, ratio);
    UncoveredPieces pieces(deviceCover, ClipBox(device), width * ratio);
    const auto segment = [&](std::size_t from, std::size_t to) {
        pieces.Segment(data.PixelAt(device, from), data.PixelAt(device, to), data.ColorAt(to));
    };
    const std::vector<MarkerCover::Column>& columns = cover.Columns();
    if (columns.empty()) {
        // No point in the clip box: at most the segment crossing it.
        for (std::size_t i = cover.First() + 1; i < cover.Last(); ++i) {
            segment(i - 1, i);
        }
        return pieces.Finish();
    }
    // Columns whose segments the markers hide, like the steady ones, need no
    // decimation: in dense data that is most of them, and telling it costs
    // one summary of the column where decimating costs one for each of its
    // bins and more.
    const SummaryPyramid* pyramid = data.ServingPyramid();
    std::vector<std::uint8_t> quiet(columns.size());
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const MarkerCover::Column& column = columns[k];
        if (pyramid != nullptr && k + 1 < columns.size()) {
            pyramid->PrefetchSummary(columns[k + 1].First - 1, columns[k + 1].Last);
        }
        const bool hidden =
            column.Steady ||
            (pyramid != nullptr && Sealed(data, device, pyramid, cover.First(), column, pieces));
        quiet[k] = hidden ? 1U : 0U;
    }
    for (std::size_t k = 0; k < columns.size();) {
        const MarkerCover::Column& column = columns[k];
        // The segment arriving from the previous point, which may lie far
        // to the left; a decimated column draws its own, as far as its clip
        // box reaches.
        const bool arriving = column.First > cover.First();
        if (quiet[k] != 0) {
            if (arriving) {
                segment(column.First - 1, column.First);
            }
            ++k;
            continue;
        }
        std::size_t end = k;
        for (std::size_t j = k + 1;
             j < columns.size() && columns[j].Pixel - columns[end].Pixel <= JoinGapColumns; ++j) {
            if (quiet[j] == 0) {
                end = j;
            }
        }
        const ChartTransform narrowed =
            Narrowed(device, column.Pixel * ratio, columns[end].Pixel * ratio + ratio - 1);
        if (arriving && data.PixelAt(device, column.First - 1).x() < ClipBox(narrowed).left()) {
            segment(column.First - 1, column.First);
        }
        pieces.Drawing(DecimateLine(data, narrowed, width * ratio));
        k = end + 1;
    }
    // The segment leaving the last column for a point beyond the clip box.
    if (columns.back().Last < cover.Last()) {
        segment(columns.back().Last - 1, columns.back().Last);
    }
    return pieces.Finish();
}
