#include "platform/charts/density/MarkerCover.h"

#include "platform/charts/density/Gallop.h"
#include "platform/charts/density/MarkerColumn.h"
#include "platform/charts/density/RowBits.h"
#include "platform/charts/density/SummaryPyramid.h"
#include "platform/charts/math/ChartTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>

namespace {

// The first index in [from, to) whose column lies right of `column`, knowing
// that the point at `from` lies in it: a gallop, so that a column of k
// points costs O(log k), or two tests where x is the index and the next
// column's left edge tells it.
std::size_t ColumnEnd(const SeriesData& data, const ChartTransform& view, std::size_t from,
                      std::size_t to, double column) {
    const auto inColumn = [&](std::size_t i) {
        return std::floor(ClampPixel(view.XToPixel(data.X[i]))) <= column;
    };
    const std::size_t guess =
        data.X.IsImplicit() ? IndexGuess(view.PixelToX(column + 1), from, to) : from;
    return GallopForwardFrom(from, to, guess, inColumn);
}

} // namespace

MarkerCover::MarkerCover(const SeriesData& data, const ChartTransform& view) {
    const QRectF box = ClipBox(view);
    // A marker just outside the axis range still reaches into the box.
    const double left = std::min(view.XRange().Min, view.PixelToX(box.left()));
    const double right = std::max(view.XRange().Max, view.PixelToX(box.right()));
    std::tie(first_, last_) = VisibleIndexRange(data.X, left, right);
    const double columnMin = std::floor(box.left());
    const double columnMax = std::ceil(box.right()) - 1;
    const double rowMin = std::floor(box.top());
    const double rowMax = std::ceil(box.bottom()) - 1;
    columnMin_ = static_cast<int>(columnMin);
    columnCount_ = static_cast<int>(columnMax - columnMin) + 1;
    rowMin_ = static_cast<int>(rowMin);
    rows_ = static_cast<std::size_t>(rowMax - rowMin) + 1;
    words_ = rows_ / 64 + 1;
    covered_.assign(words_ * static_cast<std::size_t>(columnCount_), 0U);
    if (first_ == last_) {
        return;
    }
    const SummaryPyramid* pyramid = data.ServingPyramid();

    // Every point of a column comes after every point of the column to its
    // left, so only the next column's markers can reach a centre that the
    // later points of its own column leave.
    MarkerColumn one(data, pyramid, view, rowMin, rowMax);
    MarkerColumn other(data, pyramid, view, rowMin, rowMax);
    MarkerColumn::Paths exactPaths;
    exactPaths.Occupancy = false;
    MarkerColumn exact(data, pyramid, view, rowMin, rowMax, exactPaths);
    MarkerColumn* current = &one;
    MarkerColumn* previous = &other;
    const auto keep = [&](const MarkerColumn* next) {
        const Column& column = columns_.back();
        AppendKeptCentres(*previous, next, exact,
                          {column.First, column.Last, column.Pixel, rowMin_}, kept_);
    };
    const auto pixelColumn = [&](std::size_t i) {
        return std::floor(ClampPixel(view.XToPixel(data.X[i])));
    };
    double columnAt = pixelColumn(first_);
    std::size_t b = ColumnEnd(data, view, first_, last_, columnAt);
    for (std::size_t a = first_; a < last_;) {
        // The next column is found first, so that its memory is on its way
        // while this one is collected.
        const double nextAt = b < last_ ? pixelColumn(b) : columnAt;
        const std::size_t c = b < last_ ? ColumnEnd(data, view, b, last_, nextAt) : b;
        if (columnAt > columnMax) {
            break;
        }
        if (b < c && nextAt >= columnMin && nextAt <= columnMax) {
            current->Prefetch(b, c);
        }
        if (columnAt >= columnMin) {
            const auto column = static_cast<int>(columnAt);
            const bool steady = current->Collect(a, b);
            if (!columns_.empty()) {
                keep(columns_.back().Pixel + 1 == column ? current : nullptr);
            }
            columns_.push_back({column, a, b, steady});
            // A marker covers its own row and one either side, in its own
            // column and one either side.
            const std::vector<std::uint64_t>& grown = current->NearRows();
            for (int target = column - 1; target <= column + 1; ++target) {
                const int index = target - columnMin_;
                if (index >= 0 && index < columnCount_) {
                    std::uint64_t* bits =
                        covered_.data() + static_cast<std::size_t>(index) * words_;
                    for (std::size_t w = 0; w < words_; ++w) {
                        bits[w] |= grown[w];
                    }
                }
            }
            std::swap(previous, current);
        }
        a = b;
        b = c;
        columnAt = nextAt;
    }
    if (!columns_.empty()) {
        keep(nullptr);
    }
}

bool MarkerCover::Covers(const QRect& pixels) const {
    if (pixels.isEmpty()) {
        return true;
    }
    const int left = pixels.left() - columnMin_;
    const int right = pixels.right() - columnMin_;
    const int top = pixels.top() - rowMin_;
    const int bottom = pixels.bottom() - rowMin_;
    if (left < 0 || right >= columnCount_ || top < 0 || static_cast<std::size_t>(bottom) >= rows_) {
        return false;
    }
    for (int column = left; column <= right; ++column) {
        const auto from = static_cast<std::size_t>(top);
        if (!AllRows(ColumnBits(column), from, static_cast<std::size_t>(bottom) - from + 1)) {
            return false;
        }
    }
    return true;
}
