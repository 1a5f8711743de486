#include "platform/charts/density/LineDecimation.h"

#include "platform/charts/density/Gallop.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

std::uint32_t ColorAt(const SeriesData& data, std::size_t i) {
    return data.Colors.empty() ? data.SeriesColor : data.Colors[i];
}

const SummaryPyramid* UsablePyramid(const SeriesData& data) {
    const SummaryPyramid* pyramid = data.Pyramid;
    if (pyramid == nullptr || pyramid->Size() != data.Y.size() ||
        (!data.Colors.empty() && !pyramid->HasColors())) {
        return nullptr;
    }
    return pyramid;
}

// Liang-Barsky: the part of segment a-b inside `box`, or nothing. An end
// that lies inside comes back bit for bit, so joined segments stay joined.
std::optional<std::pair<QPointF, QPointF>> ClipSegment(QPointF a, QPointF b, const QRectF& box) {
    double t0 = 0;
    double t1 = 1;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const auto edge = [&](double p, double q) {
        if (p == 0) {
            return q >= 0;
        }
        const double t = q / p;
        if (p < 0) {
            if (t > t1) {
                return false;
            }
            t0 = std::max(t0, t);
        } else {
            if (t < t0) {
                return false;
            }
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-dx, a.x() - box.left()) || !edge(dx, box.right() - a.x()) ||
        !edge(-dy, a.y() - box.top()) || !edge(dy, box.bottom() - a.y())) {
        return std::nullopt;
    }
    const QPointF start = t0 > 0 ? QPointF(a.x() + t0 * dx, a.y() + t0 * dy) : a;
    const QPointF end = t1 < 1 ? QPointF(a.x() + t1 * dx, a.y() + t1 * dy) : b;
    return std::pair{start, end};
}

// Turns the path's vertices into clipped polylines of one colour each.
class PolylineBuilder {
public:
    explicit PolylineBuilder(QRectF clip) : clip_(clip) {}

    /// The next vertex of the path; `color` is that of the segment ending here.
    void Vertex(QPointF point, std::uint32_t color) {
        if (haveVertex_) {
            Segment(last_, point, color);
        }
        last_ = point;
        haveVertex_ = true;
    }

    std::vector<Polyline> Finish() {
        Flush();
        return std::move(out_);
    }

private:
    void Segment(QPointF a, QPointF b, std::uint32_t color) {
        const auto clipped = ClipSegment(a, b, clip_);
        if (!clipped) {
            Flush();
            return;
        }
        const auto [start, end] = *clipped;
        if (!(connected_ && start == a && current_.Color == color &&
              current_.Points.size() < MaxPolylinePoints)) {
            Flush();
            current_.Color = color;
            current_.Points.push_back(start);
        }
        current_.Points.push_back(end);
        connected_ = end == b;
    }

    void Flush() {
        if (current_.Points.size() >= 2) {
            out_.push_back(std::move(current_));
        }
        current_ = {};
        connected_ = false;
    }

    QRectF clip_;
    std::vector<Polyline> out_;
    Polyline current_;
    QPointF last_;
    bool haveVertex_ = false;
    bool connected_ = false; // current_ ends at last_
};

// The points within the clip box's columns, and one beyond on each side:
// a marker or line just outside the axis range still reaches into the plot.
std::pair<std::size_t, std::size_t> PointsInBox(const SeriesData& data, const ChartTransform& view,
                                                const QRectF& box) {
    const double left = std::min(view.XRange().Min, view.PixelToX(box.left()));
    const double right = std::max(view.XRange().Max, view.PixelToX(box.right()));
    return VisibleIndexRange(data.X, left, right);
}

double ColumnOf(const ChartTransform& view, double x) {
    return std::floor(ClampPixel(view.XToPixel(x)));
}

// Lines are gathered in half-pixel columns. A stroke two pixels wide,
// drawn without antialiasing, covers pixels c-1 and c when its x lies in the
// left half of pixel c and pixels c and c+1 in the right half; a whole-pixel
// column would lose that difference along every dense stretch of the line.
constexpr double BinsPerPixel = 2;

double BinOf(const ChartTransform& view, double x) {
    return std::floor(ClampPixel(view.XToPixel(x)) * BinsPerPixel);
}

double RowOf(const ChartTransform& view, double y) {
    return std::floor(ClampPixel(view.YToPixel(y)));
}

// Min, max and colour sameness of y over [first, last), from the pyramid
// when there is one.
RangeSummary Summarize(const SeriesData& data, const SummaryPyramid* pyramid, std::size_t first,
                       std::size_t last) {
    if (pyramid != nullptr) {
        return pyramid->Summarize(first, last);
    }
    RangeSummary summary{data.Y[first], data.Y[first], true, ColorAt(data, first)};
    for (std::size_t i = first + 1; i < last; ++i) {
        summary.Min = std::min(summary.Min, data.Y[i]);
        summary.Max = std::max(summary.Max, data.Y[i]);
        summary.SameColor = summary.SameColor && ColorAt(data, i) == summary.Color;
    }
    return summary;
}

// A bin of this many points or fewer is drawn exactly: its span would take
// as many vertices.
constexpr std::size_t ExactBinPoints = 4;

} // namespace

std::pair<std::size_t, std::size_t> VisibleIndexRange(const XView& x, double xMin, double xMax) {
    if (x.empty()) {
        return {0, 0};
    }
    // The first index in [from, x.size()) where `below` stops holding.
    const auto partition = [&x](std::size_t from, auto below) {
        std::size_t count = x.size() - from;
        while (count > 0) {
            const std::size_t half = count / 2;
            if (below(x[from + half])) {
                from += half + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        return from;
    };
    std::size_t first = partition(0, [xMin](double value) { return value < xMin; });
    std::size_t last = partition(first, [xMax](double value) { return !(xMax < value); });
    first = first > 0 ? first - 1 : 0;
    last = std::min(last + 1, x.size());
    return {first, last};
}

std::vector<Polyline> DecimateLine(const SeriesData& data, const ChartTransform& view) {
    const QRectF box = ClipBox(view);
    const auto [first, last] = PointsInBox(data, view, box);
    const SummaryPyramid* pyramid = UsablePyramid(data);
    PolylineBuilder builder(box);
    const auto pixel = [&](std::size_t i) {
        return QPointF(ClampPixel(view.XToPixel(data.X[i])), ClampPixel(view.YToPixel(data.Y[i])));
    };

    for (std::size_t a = first; a < last;) {
        const double bin = BinOf(view, data.X[a]);
        const std::size_t b =
            GallopForward(a, last, [&](std::size_t i) { return BinOf(view, data.X[i]) <= bin; });
        builder.Vertex(pixel(a), ColorAt(data, a));
        const RangeSummary inner = b - a > ExactBinPoints ? Summarize(data, pyramid, a + 1, b)
                                                          : RangeSummary{0, 0, false, 0};
        if (!inner.SameColor) {
            for (std::size_t i = a + 1; i < b; ++i) {
                builder.Vertex(pixel(i), ColorAt(data, i));
            }
        } else {
            // Every segment inside the bin stays within it and between its
            // extremes, so one vertical stroke covers them all.
            const std::uint32_t color = data.Colors.empty() ? data.SeriesColor : inner.Color;
            const double centre = (bin + 0.5) / BinsPerPixel;
            const QPointF start = pixel(a);
            const QPointF top(centre, ClampPixel(view.YToPixel(inner.Max)));
            const QPointF bottom(centre, ClampPixel(view.YToPixel(inner.Min)));
            const bool topFirst = std::abs(start.y() - top.y()) < std::abs(start.y() - bottom.y());
            builder.Vertex(topFirst ? top : bottom, color);
            builder.Vertex(topFirst ? bottom : top, color);
            builder.Vertex(pixel(b - 1), color);
        }
        a = b;
    }
    return builder.Finish();
}

namespace {

// The marker pixels of one pixel column, found from its last point backwards.
class ColumnMarkers {
public:
    ColumnMarkers(const SeriesData& data, const SummaryPyramid* pyramid, const ChartTransform& view,
                  double rowMin, double rowMax, std::vector<QPointF>& out)
        : data_(data), pyramid_(pyramid), view_(view), rowMin_(rowMin), rowMax_(rowMax),
          occupied_(static_cast<std::size_t>(rowMax - rowMin) / 64 + 1), out_(out) {}

    /// Adds the pixels of the points [first, last), all in `column`.
    void Collect(double column, std::size_t first, std::size_t last) {
        std::fill(occupied_.begin(), occupied_.end(), 0U);
        centre_ = column + 0.5;
        Visit(first, last);
    }

private:
    // Later points first, so each pixel is met at its last point and the
    // output, reversed, is ordered by last occurrence.
    void Visit(std::size_t first, std::size_t last) {
        if (pyramid_ == nullptr || last - first <= SummaryPyramid::BlockSize) {
            for (std::size_t i = last; i-- > first;) {
                Mark(RowOf(view_, data_.Y[i]));
            }
            return;
        }
        const auto [min, max] = pyramid_->MinMax(first, last);
        const double top = RowOf(view_, max);
        const double bottom = RowOf(view_, min);
        const double lo = std::max(top, rowMin_);
        const double hi = std::min(bottom, rowMax_);
        // Rows already marked were marked by later points; skipping a range
        // that can only repeat them changes neither the pixels nor the order.
        if (lo > hi || AllOccupied(lo, hi)) {
            return;
        }
        if (top == bottom) {
            Mark(top);
            return;
        }
        // Split on a block boundary where possible, so the halves are
        // summed from whole nodes instead of scanned.
        std::size_t middle = first + (last - first) / 2;
        const std::size_t aligned = middle / SummaryPyramid::BlockSize * SummaryPyramid::BlockSize;
        if (aligned > first) {
            middle = aligned;
        }
        Visit(middle, last);
        Visit(first, middle);
    }

    void Mark(double row) {
        if (row < rowMin_ || row > rowMax_) {
            return;
        }
        const auto bit = static_cast<std::size_t>(row - rowMin_);
        std::uint64_t& word = occupied_[bit / 64];
        const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
        if ((word & mask) == 0) {
            word |= mask;
            out_.emplace_back(centre_, row + 0.5);
        }
    }

    bool AllOccupied(double lo, double hi) const {
        const auto from = static_cast<std::size_t>(lo - rowMin_);
        const auto to = static_cast<std::size_t>(hi - rowMin_) + 1;
        for (std::size_t bit = from; bit < to;) {
            const std::uint64_t word = occupied_[bit / 64];
            const std::size_t end = std::min(to, (bit / 64 + 1) * 64);
            const std::size_t width = end - bit;
            const std::uint64_t mask =
                (width == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << width) - 1)) << (bit % 64);
            if ((word & mask) != mask) {
                return false;
            }
            bit = end;
        }
        return true;
    }

    const SeriesData& data_;
    const SummaryPyramid* pyramid_;
    const ChartTransform& view_;
    double rowMin_;
    double rowMax_;
    std::vector<std::uint64_t> occupied_; // one bit per row of the clip box
    double centre_ = 0;
    std::vector<QPointF>& out_;
};

} // namespace

std::vector<QPointF> MarkerPositions(const SeriesData& data, const ChartTransform& view) {
    const QRectF box = ClipBox(view);
    const auto [first, last] = PointsInBox(data, view, box);
    std::vector<QPointF> out;
    if (first == last) {
        return out;
    }
    // The pixels that overlap the box, as first and last whole pixel.
    const double columnMin = std::floor(box.left());
    const double columnMax = std::ceil(box.right()) - 1;
    ColumnMarkers markers(data, UsablePyramid(data), view, std::floor(box.top()),
                          std::ceil(box.bottom()) - 1, out);
    for (std::size_t b = last; b > first;) {
        const double column = ColumnOf(view, data.X[b - 1]);
        const std::size_t a = GallopBackward(
            first, b, [&](std::size_t i) { return ColumnOf(view, data.X[i]) >= column; });
        if (column >= columnMin && column <= columnMax) {
            markers.Collect(column, a, b);
        }
        b = a;
    }
    std::reverse(out.begin(), out.end());
    return out;
}
