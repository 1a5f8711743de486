#include "platform/charts/density/MarkerCover.h"

#include "platform/charts/density/Gallop.h"
#include "platform/charts/density/StepPyramid.h"
#include "platform/charts/math/ChartTransform.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>

namespace {

// A stretch whose steps stay below this many rows moves at most one row from
// point to point; the margin below 1 absorbs the rounding of the mapping.
constexpr double ContinuousRowStep = 0.999;

// The first index in [from, to) whose column lies right of `column`, knowing
// that the point at `from` lies in it: a gallop, so that a column of k
// points costs O(log k).
std::size_t ColumnEnd(const SeriesData& data, const ChartTransform& view, std::size_t from,
                      std::size_t to, double column) {
    const auto inColumn = [&](std::size_t i) {
        return std::floor(ClampPixel(view.XToPixel(data.X[i]))) <= column;
    };
    return GallopForward(from, to, inColumn);
}

// Sets the rows [from, from + count) of `bits` (bit i of word i / 64).
void SetRows(std::uint64_t* bits, std::size_t from, std::size_t count) {
    for (std::size_t row = from; row < from + count;) {
        const std::size_t end = std::min(from + count, (row / 64 + 1) * 64);
        const std::size_t width = end - row;
        const std::uint64_t mask =
            (width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1) << (row % 64);
        bits[row / 64] |= mask;
        row = end;
    }
}

bool AllRows(const std::uint64_t* bits, std::size_t from, std::size_t count) {
    for (std::size_t row = from; row < from + count;) {
        const std::size_t end = std::min(from + count, (row / 64 + 1) * 64);
        const std::size_t width = end - row;
        const std::uint64_t mask =
            (width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1) << (row % 64);
        if ((bits[row / 64] & mask) != mask) {
            return false;
        }
        row = end;
    }
    return true;
}

// The markers of one pixel column: which rows lie within one row of a point
// (the rows its markers' outlines reach), and which rows keep their centre
// against the later points of the same column. Points are met from the
// column's last backwards, so a row is first met at its last point, and
// every row already marked then is reached by a later point's marker. A
// point whose row and both neighbours are marked changes nothing, so a
// stretch is left alone as soon as its rows are reached, which in dense
// noise comes about three times sooner than every row holding a point.
class ColumnCover {
public:
    ColumnCover(const SeriesData& data, const StepPyramid* steps, const ChartTransform& view,
                double rowMin, double rowMax)
        : data_(data), steps_(steps), view_(view), rowMin_(rowMin), rowMax_(rowMax),
          rows_(static_cast<std::size_t>(rowMax - rowMin) + 1), near_(rows_ / 64 + 1) {
        const double height = view.YRange().Max - view.YRange().Min;
        rowsPerUnit_ = height > 0 ? view.PlotRect().height() / height : 0;
    }

    /// Takes in the points [first, last), all of one column; returns whether
    /// they move at most a row from point to point, or lie wholly outside the
    /// clip box's rows (a steady column).
    bool Collect(std::size_t first, std::size_t last) {
        std::fill(near_.begin(), near_.end(), 0U);
        kept_.clear();
        constexpr std::size_t Block = StepPyramid::BlockSize;
        const std::size_t firstBlock = (first + Block - 1) / Block;
        const std::size_t lastBlock = last / Block;
        if (steps_ == nullptr || firstBlock >= lastBlock) {
            Scan(first, last);
            return Steady(Summary(first, last));
        }
        // The whole blocks between the ragged ends are covered by a few
        // nodes, listed later points first.
        const std::size_t head = firstBlock * Block;
        const std::size_t tail = lastBlock * Block;
        std::vector<std::pair<std::size_t, std::size_t>>& nodes = nodes_;
        nodes.clear();
        std::size_t lefts = 0;
        std::size_t lo = firstBlock;
        std::size_t hi = lastBlock;
        for (std::size_t level = 0; lo < hi; ++level, lo /= 2, hi /= 2) {
            if (lo % 2 == 1) {
                nodes.emplace(nodes.begin() + static_cast<std::ptrdiff_t>(nodes.size() - lefts),
                              level, lo++);
                ++lefts;
            }
            if (hi % 2 == 1) {
                nodes.emplace(nodes.begin() + static_cast<std::ptrdiff_t>(nodes.size() - lefts),
                              level, --hi);
            }
        }
        // A node's step reaches back to the point before it, which can only
        // make a steady column look unsteady.
        // The ragged ends by the pyramid's own scan: each step it counts,
        // into the point after `first` onwards, lies inside the column.
        StepPyramid::Node whole{data_.Y[first], data_.Y[first], 0};
        if (first < head) {
            whole = Merge(whole, steps_->Scan(first + 1, head + 1));
        }
        for (const auto& [level, index] : nodes) {
            whole = Merge(whole, steps_->At(level, index));
        }
        if (tail < last) {
            whole = Merge(whole, steps_->Scan(tail, last));
        }
        if (Steady(whole)) {
            Meet(RowOf(data_.Y[last - 1]));
            const double top = std::max(RowOf(whole.Max), rowMin_);
            const double bottom = std::min(RowOf(whole.Min), rowMax_);
            if (top <= bottom) {
                MarkNear(static_cast<std::size_t>(top - rowMin_),
                         static_cast<std::size_t>(bottom - rowMin_));
            }
            return true;
        }
        // Later points first: the ragged end, the nodes, the ragged start.
        Scan(tail, last);
        for (const auto& [level, index] : nodes) {
            VisitNode(level, index);
        }
        Scan(first, head);
        return false;
    }

    /// Whether a point of the column lies in one of the rows [row - 1, row + 1]
    /// (rows counted from the top of the clip box).
    bool AnyNear(std::size_t row) const {
        return row < rows_ && (near_[row / 64] >> (row % 64) & 1U) != 0;
    }

    /// The rows whose centre no later point of the column covers.
    const std::vector<std::size_t>& Kept() const { return kept_; }

    /// One bit per row of the clip box, set for the rows within one row of a
    /// point: the rows the column's markers cover in it and either side.
    const std::vector<std::uint64_t>& NearRows() const { return near_; }

private:
    double RowOf(double y) const { return std::floor(ClampPixel(view_.YToPixel(y))); }

    // Marks the rows within one row of the points lying in rows [top, bottom].
    void MarkNear(std::size_t top, std::size_t bottom) {
        const std::size_t from = top > 0 ? top - 1 : 0;
        const std::size_t to = std::min(bottom + 1, rows_ - 1);
        SetRows(near_.data(), from, to - from + 1);
    }

    // Whether every row within one row of rows [top, bottom] is marked.
    bool AllNear(std::size_t top, std::size_t bottom) const {
        const std::size_t from = top > 0 ? top - 1 : 0;
        const std::size_t to = std::min(bottom + 1, rows_ - 1);
        return AllRows(near_.data(), from, to - from + 1);
    }

    static StepPyramid::Node Merge(const StepPyramid::Node& a, const StepPyramid::Node& b) {
        return {std::min(a.Min, b.Min), std::max(a.Max, b.Max), std::max(a.Step, b.Step)};
    }

    // Extremes of the points [first, last) and the largest step between
    // two of them, scanned.
    StepPyramid::Node Summary(std::size_t first, std::size_t last) const {
        StepPyramid::Node node{data_.Y[first], data_.Y[first], 0};
        for (std::size_t i = first + 1; i < last; ++i) {
            node = Merge(node, {data_.Y[i], data_.Y[i], std::abs(data_.Y[i] - data_.Y[i - 1])});
        }
        return node;
    }

    // Whether points so summed up leave their markers hiding every segment
    // among them: moving at most a row from point to point, or lying wholly
    // above or below the clip box.
    bool Steady(const StepPyramid::Node& whole) const {
        return whole.Step * rowsPerUnit_ < ContinuousRowStep || RowOf(whole.Max) > rowMax_ ||
               RowOf(whole.Min) < rowMin_;
    }

    // The last point of its row, met going backwards: its centre stays unless
    // a later point of the column lies next to it.
    void Meet(double pixelRow) {
        if (pixelRow < rowMin_ || pixelRow > rowMax_) {
            return;
        }
        MeetRow(static_cast<std::size_t>(pixelRow - rowMin_));
    }

    // Meet for a row of the clip box: a point touches at most two words, so
    // this stays free of loops, as the scans of dense columns need.
    void MeetRow(std::size_t row) {
        if ((near_[row / 64] >> (row % 64) & 1U) == 0) {
            kept_.push_back(row);
        }
        const std::size_t from = row > 0 ? row - 1 : 0;
        const std::size_t spread = std::min(row + 1, rows_ - 1) - from; // 1 or 2
        const std::size_t bit = from % 64;
        const std::uint64_t mask = (std::uint64_t{2} << spread) - 1;
        near_[from / 64] |= mask << bit;
        if (bit + spread >= 64) {
            near_[from / 64 + 1] |= mask >> (64 - bit);
        }
    }

    // Meets the points [first, last), last first. Once every row within one
    // row of [lo, hi] is marked, the points left, all lying in those rows,
    // can change nothing, and the scan stops.
    void Scan(std::size_t first, std::size_t last, std::size_t lo = 0,
              std::size_t hi = std::numeric_limits<std::size_t>::max()) {
        // Rows are worked out a chunk at a time, apart from the marking, so
        // that the arithmetic runs without waiting on the bits.
        constexpr std::size_t Chunk = 16;
        std::array<double, Chunk> rows{};
        data_.Y.Visit([&](auto y) {
            for (std::size_t end = last; end > first;) {
                const std::size_t begin = end - std::min(Chunk, end - first);
                const std::size_t count = end - begin;
                for (std::size_t k = 0; k < count; ++k) {
                    rows[k] = RowOf(static_cast<double>(y[end - 1 - k]));
                }
                for (std::size_t k = 0; k < count; ++k) {
                    Meet(rows[k]);
                }
                end = begin;
                if (hi != std::numeric_limits<std::size_t>::max() && end > first &&
                    AllNear(lo, hi)) {
                    return;
                }
            }
        });
    }

    void VisitNode(std::size_t level, std::size_t index) {
        const StepPyramid::Node& node = steps_->At(level, index);
        const double top = std::max(RowOf(node.Max), rowMin_);
        const double bottom = std::min(RowOf(node.Min), rowMax_);
        if (top > bottom) {
            return;
        }
        const auto lo = static_cast<std::size_t>(top - rowMin_);
        const auto hi = static_cast<std::size_t>(bottom - rowMin_);
        // Rows already marked are reached by later points' markers; a node
        // whose points could only mark them again changes nothing.
        if (AllNear(lo, hi)) {
            return;
        }
        const std::size_t first = index * StepPyramid::Span(level);
        const std::size_t last = first + StepPyramid::Span(level);
        if (node.Step * rowsPerUnit_ < ContinuousRowStep) {
            // Moving at most a row per point, the stretch passes every row
            // between its extremes, and the marker after each of its points
            // covers that point's centre: only its last centre may stay.
            Meet(RowOf(data_.Y[last - 1]));
            MarkNear(lo, hi);
            return;
        }
        if (level == 0) {
            Scan(first, last, lo, hi);
            return;
        }
        VisitNode(level - 1, 2 * index + 1);
        VisitNode(level - 1, 2 * index);
    }

    const SeriesData& data_;
    const StepPyramid* steps_;
    const ChartTransform& view_;
    double rowMin_; // pixel row of the clip box's top
    double rowMax_; // pixel row of the clip box's bottom
    double rowsPerUnit_ = 0;
    std::size_t rows_;
    std::vector<std::uint64_t> near_; // one bit per row of the clip box
    std::vector<std::size_t> kept_;   // rows, from the clip box's top
    // Scratch: the (level, index) of the nodes covering a column, right to left.
    std::vector<std::pair<std::size_t, std::size_t>> nodes_;
};

} // namespace

MarkerCover::MarkerCover(const SeriesData& data, const StepPyramid* steps,
                         const ChartTransform& view) {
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
    if (steps != nullptr && steps->Size() != data.Y.size()) {
        steps = nullptr;
    }

    // Every point of a column comes after every point of the column to its
    // left, so a centre that the later points of its own column leave alone
    // stays unless the next column has a point beside it.
    ColumnCover one(data, steps, view, rowMin, rowMax);
    ColumnCover other(data, steps, view, rowMin, rowMax);
    ColumnCover* current = &one;
    ColumnCover* previous = &other;
    const auto keep = [&](const ColumnCover* next) {
        for (const std::size_t row : previous->Kept()) {
            if (next == nullptr || !next->AnyNear(row)) {
                kept_.emplace_back(columns_.back().Pixel, rowMin_ + static_cast<int>(row));
            }
        }
    };
    for (std::size_t a = first_; a < last_;) {
        const double columnAt = std::floor(ClampPixel(view.XToPixel(data.X[a])));
        const std::size_t b = ColumnEnd(data, view, a, last_, columnAt);
        if (columnAt > columnMax) {
            break;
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

std::size_t MarkerCover::NextRow(const std::uint64_t* bits, std::size_t from, bool set) const {
    std::size_t w = from / 64;
    if (w >= words_) {
        return words_ * 64;
    }
    std::uint64_t word = set ? bits[w] : ~bits[w];
    word &= ~std::uint64_t{0} << (from % 64);
    while (word == 0) {
        if (++w == words_) {
            return words_ * 64;
        }
        word = set ? bits[w] : ~bits[w];
    }
    return w * 64 + static_cast<std::size_t>(std::countr_zero(word));
}
