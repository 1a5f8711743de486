#include "platform/charts/density/UncoveredLine.h"

#include "platform/charts/density/MarkerCover.h"
#include "platform/charts/math/ChartTransform.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// A stroke reaches the pixels whose centre lies within half its width of the
// segment; this much more allows for the rasteriser's rounding.
constexpr double StrokeSlack = 0.25;

// Columns that are not steady are decimated together when fewer steady
// columns than this lie between them: each decimation looks ClipMarginPixels
// beyond its columns on both sides, and joining costs less than that.
constexpr int JoinGapColumns = 2 * static_cast<int>(ClipMarginPixels);

// Collects the segments to draw into polylines of one colour, leaving out
// each segment that lies wholly under the markers.
class UncoveredPieces {
public:
    UncoveredPieces(const MarkerCover& cover, int width)
        : cover_(cover), reach_(width / 2.0 + StrokeSlack) {}

    void Segment(QPointF a, QPointF b, std::uint32_t color) {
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
    // The pixels whose centres lie within reach_ of the box around a-b hold
    // every pixel the stroke can touch; if the markers cover them all, the
    // stroke cannot show.
    bool Hidden(QPointF a, QPointF b) const {
        const auto first = [this](double lo) {
            return std::ceil(lo - reach_ - 0.5);
        };
        const auto last = [this](double hi) {
            return std::floor(hi + reach_ - 0.5);
        };
        const double left = first(std::min(a.x(), b.x()));
        const double right = last(std::max(a.x(), b.x()));
        const double top = first(std::min(a.y(), b.y()));
        const double bottom = last(std::max(a.y(), b.y()));
        // A stroke longer than the plot is never hidden; this also keeps the
        // pixel numbers small enough for int.
        constexpr double Longest = 1 << 16;
        if (!(right - left < Longest && bottom - top < Longest)) {
            return false;
        }
        return cover_.Covers(QRect(QPoint(static_cast<int>(left), static_cast<int>(top)),
                                   QPoint(static_cast<int>(right), static_cast<int>(bottom))));
    }

    void Flush() {
        if (current_.Points.size() >= 2) {
            pieces_.push_back(std::move(current_));
        }
        current_ = {};
    }

    const MarkerCover& cover_;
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

} // namespace

LineDrawing UncoveredLine(const SeriesData& data, const ChartTransform& view,
                          const MarkerCover& cover, int width) {
    UncoveredPieces pieces(cover, width);
    const auto segment = [&](std::size_t from, std::size_t to) {
        pieces.Segment(data.PixelAt(view, from), data.PixelAt(view, to), data.ColorAt(to));
    };
    const std::vector<MarkerCover::Column>& columns = cover.Columns();
    if (columns.empty()) {
        // No point in the clip box: at most the segment crossing it.
        for (std::size_t i = cover.First() + 1; i < cover.Last(); ++i) {
            segment(i - 1, i);
        }
        return pieces.Finish();
    }
    for (std::size_t k = 0; k < columns.size();) {
        const MarkerCover::Column& column = columns[k];
        if (column.Steady) {
            // The segment arriving from the previous point, which may lie
            // far to the left; a decimated column draws its own.
            if (column.First > cover.First()) {
                segment(column.First - 1, column.First);
            }
            ++k;
            continue;
        }
        std::size_t end = k;
        for (std::size_t j = k + 1;
             j < columns.size() && columns[j].Pixel - columns[end].Pixel <= JoinGapColumns; ++j) {
            if (!columns[j].Steady) {
                end = j;
            }
        }
        pieces.Drawing(DecimateLine(data, Narrowed(view, column.Pixel, columns[end].Pixel), width));
        k = end + 1;
    }
    // The segment leaving the last column for a point beyond the clip box.
    if (columns.back().Last < cover.Last()) {
        segment(columns.back().Last - 1, columns.back().Last);
    }
    return pieces.Finish();
}
