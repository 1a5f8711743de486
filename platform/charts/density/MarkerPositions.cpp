#include "platform/charts/density/MarkerPositions.h"

#include "platform/charts/density/Gallop.h"
#include "platform/charts/density/PixelGeometry.h"
#include "platform/charts/density/RowBits.h"
#include "platform/charts/math/ChartTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
        return AllRows(occupied_.data(), from, static_cast<std::size_t>(hi - rowMin_) + 1 - from);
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
    const double rowMin = std::floor(box.top());
    const double rowMax = std::ceil(box.bottom()) - 1;
    if (!data.Ordered) {
        // Later points first, each pixel kept at its first meeting, which is
        // its last point.
        const auto columns = static_cast<std::size_t>(columnMax - columnMin) + 1;
        const auto rows = static_cast<std::size_t>(rowMax - rowMin) + 1;
        std::vector<bool> met(columns * rows);
        for (std::size_t i = last; i-- > first;) {
            if (!data.Finite(i)) {
                continue;
            }
            const double column = ColumnOf(view, data.X[i]);
            const double row = RowOf(view, data.Y[i]);
            if (column < columnMin || column > columnMax || row < rowMin || row > rowMax) {
                continue;
            }
            const auto at = static_cast<std::size_t>(row - rowMin) * columns +
                            static_cast<std::size_t>(column - columnMin);
            if (!met[at]) {
                met[at] = true;
                out.emplace_back(column + 0.5, row + 0.5);
            }
        }
        std::reverse(out.begin(), out.end());
        return out;
    }
    ColumnMarkers markers(data, data.ServingPyramid(), view, rowMin, rowMax, out);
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
