#include "platform/charts/density/LineDecimation.h"

#include "platform/charts/density/Gallop.h"
#include "platform/charts/density/RowBits.h"
#include "platform/charts/density/SegmentClip.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Turns the path's vertices into clipped polylines of one colour each.
class PolylineBuilder {
public:
    PolylineBuilder(QRectF clip, double width)
        : clip_(clip), pixels_(clip.toAlignedRect()), width_(width) {}

    /// The next vertex of the path; `color` is that of the segment ending here.
    void Vertex(QPointF point, std::uint32_t color) {
        if (haveVertex_) {
            Segment(last_, point, color);
        }
        last_ = point;
        haveVertex_ = true;
    }

    /// The next vertex, leaving out the part of the segment to it that lies
    /// between the rows `top` and `bottom` (pixels), drawn otherwise.
    void Vertex(QPointF point, std::uint32_t color, double top, double bottom) {
        const double dy = point.y() - last_.y();
        if (!haveVertex_ || dy == 0 || !(top < bottom)) {
            const bool inside = haveVertex_ && dy == 0 && top <= last_.y() && last_.y() <= bottom;
            if (inside) {
                Flush();
                last_ = point;
            } else {
                Vertex(point, color);
            }
            return;
        }
        // Cut after clipping: the cut points then come from ends near the
        // plot, where a double places them to a hair, whatever the data.
        const auto clipped = ClipSegment(last_, point, clip_);
        if (!clipped) {
            Flush();
            last_ = point;
            return;
        }
        const QPointF from = clipped->first;
        const QPointF to = clipped->second;
        const double rise = to.y() - from.y();
        if (rise == 0) {
            Vertex(point, color);
            return;
        }
        const double atTop = (top - from.y()) / rise;
        const double atBottom = (bottom - from.y()) / rise;
        const double lo = std::max(std::min(atTop, atBottom), 0.0);
        const double hi = std::min(std::max(atTop, atBottom), 1.0);
        if (!(lo < hi)) {
            Vertex(point, color);
            return;
        }
        const auto along = [&](double t) {
            return QPointF(from.x() + t * (to.x() - from.x()), from.y() + t * rise);
        };
        if (lo > 0) {
            Piece(last_, from, along(lo), color, false);
        }
        Flush();
        if (hi < 1) {
            Piece(along(hi), along(hi), to, color, to == point);
        }
        last_ = point;
    }

    /// Ends the path: the next vertex starts a new one.
    void Break() {
        Flush();
        haveVertex_ = false;
    }

    /// The vertical stroke at x = `centre` between rows `top` and `bottom`
    /// (pixels, top <= bottom), filled in `color`; the path goes on from
    /// `resume`.
    void Span(double centre, QPointF top, QPointF bottom, std::uint32_t color, QPointF resume) {
        Flush();
        VerticalStrokePixels(centre, top, bottom, width_, pixels_, [&](const QRect& pixels) {
            spans_.push_back({pixels, color, out_.size()});
        });
        last_ = resume;
        haveVertex_ = true;
    }

    LineDrawing Finish() {
        Flush();
        return {std::move(out_), std::move(spans_)};
    }

private:
    void Segment(QPointF a, QPointF b, std::uint32_t color) {
        const auto clipped = ClipSegment(a, b, clip_);
        if (!clipped) {
            Flush();
            return;
        }
        Piece(a, clipped->first, clipped->second, color, clipped->second == b);
    }

    // Appends the clipped piece from `start` to `end` of a segment from `a`;
    // `reachesVertex` when `end` is the segment's own end, so that the next
    // segment may go on in the same polyline.
    void Piece(QPointF a, QPointF start, QPointF end, std::uint32_t color, bool reachesVertex) {
        if (!(connected_ && start == a && current_.Color == color &&
              current_.Points.size() < MaxPolylinePoints)) {
            Flush();
            current_.Color = color;
            current_.Points.push_back(start);
        }
        current_.Points.push_back(end);
        connected_ = reachesVertex;
    }

    void Flush() {
        if (current_.Points.size() >= 2) {
            out_.push_back(std::move(current_));
        }
        current_ = {};
        connected_ = false;
    }

    QRectF clip_;
    QRect pixels_; // the pixels that clip_ overlaps
    double width_;
    std::vector<Polyline> out_;
    std::vector<LineSpan> spans_;
    Polyline current_;
    QPointF last_;
    bool haveVertex_ = false;
    bool connected_ = false; // current_ ends at last_
};

// One past the last point from `a` on that shares the key of point a,
// which is finite: a gallop where x is ordered, a walk otherwise.
template <class Key>
std::size_t RunEnd(const SeriesData& data, std::size_t a, std::size_t last, Key key) {
    const double at = key(a);
    if (data.Ordered) {
        return GallopForward(a, last, [&](std::size_t i) { return key(i) <= at; });
    }
    std::size_t b = a + 1;
    while (b < last && data.Finite(b) && key(b) == at) {
        ++b;
    }
    return b;
}

// Lines are gathered in half-pixel columns. A stroke two pixels wide,
// drawn without antialiasing, covers pixels c-1 and c when its x lies in the
// left half of pixel c and pixels c and c+1 in the right half; a whole-pixel
// column would lose that difference along every dense stretch of the line.
constexpr double BinsPerPixel = 2;

// The bin of a point is taken where Qt's stroke puts it, on its outline
// grid: a point a hair left of a pixel's middle is stroked to its right.
double BinOf(const ChartTransform& view, double x) {
    return std::floor(OnOutlineGrid(ClampPixel(view.XToPixel(x))) * BinsPerPixel);
}

// The pixel position where bin `bin` starts: the least that OnOutlineGrid
// moves into it.
double BinStart(double bin) {
    return bin / BinsPerPixel - 0.5 / OutlineSteps;
}

// Min, max and colour sameness of y over [first, last), from the pyramid
// when there is one.
RangeSummary Summarize(const SeriesData& data, const SummaryPyramid* pyramid, std::size_t first,
                       std::size_t last) {
    if (pyramid != nullptr) {
        return pyramid->Summarize(first, last);
    }
    RangeSummary summary{data.Y[first], data.Y[first], true, data.ColorAt(first)};
    for (std::size_t i = first + 1; i < last; ++i) {
        summary.Min = std::min(summary.Min, data.Y[i]);
        summary.Max = std::max(summary.Max, data.Y[i]);
        summary.SameColor = summary.SameColor && data.ColorAt(i) == summary.Color;
    }
    return summary;
}

// A bin of this many points or fewer is drawn exactly: its span would take
// as many vertices.
constexpr std::size_t ExactBinPoints = 4;

} // namespace

LineDrawing DecimateLine(const SeriesData& data, const ChartTransform& view, double width) {
    const QRectF box = ClipBox(view);
    const auto [first, last] = PointsInBox(data, view, box);
    const SummaryPyramid* pyramid = data.ServingPyramid();
    PolylineBuilder builder(box, width);
    const auto pixel = [&](std::size_t i) {
        return data.PixelAt(view, i);
    };

    // The rows (pixels) of the span of the bin before, when it had one.
    std::optional<std::pair<double, double>> spanBefore;
    double binBefore = 0;
    for (std::size_t a = first; a < last;) {
        if (!data.Ordered && !data.Finite(a)) {
            builder.Break();
            spanBefore.reset();
            ++a;
            continue;
        }
        const double bin = BinOf(view, data.X[a]);
        const auto binOf = [&](std::size_t i) {
            return BinOf(view, data.X[i]);
        };
        // Where x is the index, the next bin's left edge tells its first
        // point.
        const std::size_t b =
            data.Ordered && data.X.IsImplicit()
                ? GallopForwardFrom(a, last, IndexGuess(view.PixelToX(BinStart(bin + 1)), a, last),
                                    [&](std::size_t i) { return binOf(i) <= bin; })
                : RunEnd(data, a, last, binOf);
        if (pyramid != nullptr && b - a > ExactBinPoints) {
            // The next bin most likely holds as many points: what its
            // summary reads is on its way while this one is drawn.
            pyramid->PrefetchSummary(b, b + (b - a));
        }
        const RangeSummary inner = b - a > ExactBinPoints ? Summarize(data, pyramid, a + 1, b)
                                                          : RangeSummary{0, 0, false, 0};
        const QPointF start = pixel(a);
        if (!inner.SameColor) {
            builder.Vertex(start, data.ColorAt(a));
            for (std::size_t i = a + 1; i < b; ++i) {
                builder.Vertex(pixel(i), data.ColorAt(i));
            }
            spanBefore.reset();
            binBefore = bin;
            a = b;
            continue;
        }
        // Every segment inside the bin stays within it and between its
        // extremes, so one vertical stroke covers them all.
        const std::uint32_t color = data.Colors.empty() ? data.SeriesColor : inner.Color;
        const double centre = (bin + 0.5) / BinsPerPixel;
        const QPointF end = pixel(b - 1);
        // An extreme that is the first or last point is rounded about it;
        // others, somewhere in the column, about its centre.
        const auto extreme = [&](double y) {
            return y == start.y() ? start : y == end.y() ? end : QPointF(centre, y);
        };
        const QPointF top = extreme(std::min(ClampPixel(view.YToPixel(inner.Max)), start.y()));
        const QPointF bottom = extreme(std::max(ClampPixel(view.YToPixel(inner.Min)), start.y()));
        if (spanBefore && bin == binBefore + 1 && top.y() < bottom.y()) {
            // Between the spans of two neighbouring bins, whose pixel
            // columns together hold every pixel the segment joining them
            // reaches, only what leaves the rows both cover shows.
            builder.Vertex(start, data.ColorAt(a), std::max(spanBefore->first, top.y()),
                           std::min(spanBefore->second, bottom.y()));
        } else {
            builder.Vertex(start, data.ColorAt(a));
        }
        if (top.y() < bottom.y()) {
            builder.Span(centre, top, bottom, color, end);
            spanBefore = {top.y(), bottom.y()};
        } else {
            // A stroke of no length draws nothing; the level stretch is the
            // segment across it.
            builder.Vertex(end, color);
            spanBefore.reset();
        }
        binBefore = bin;
        a = b;
    }
    return builder.Finish();
}
