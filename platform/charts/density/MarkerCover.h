#pragma once

#include "platform/charts/density/LineDecimation.h"
#include "platform/charts/density/RowBits.h"

#include <QPoint>
#include <QRect>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class ChartTransform;

/// What the markers of a series paint when each is a 3 x 3 pixel square, a
/// one-pixel outline around a one-pixel centre, drawn at every point's pixel
/// in point order, found without drawing each: the pixels the markers cover
/// (in the outline colour unless listed as kept centres), and the centres
/// whose fill stays. A centre keeps its fill only if no later marker's
/// outline reaches it; along a stretch that moves at most a pixel row from
/// point to point only the stretch's last centre can, and such a stretch
/// covers every row between its extremes, which the series' SummaryPyramid
/// tells from its nodes without the points. So the cost follows the pixel
/// columns and their stretches, not the number of points. Only pixels within
/// ClipMarginPixels of the plot are looked at.
class MarkerCover {
public:
    /// The points of one pixel column that holds any.
    struct Column {
        int Pixel = 0;         // pixel column
        std::size_t First = 0; // index of its first point
        std::size_t Last = 0;  // one past the index of its last point
        // Moving at most a row from point to point (or lying wholly above or
        // below the clip box), so that its markers hide every segment among
        // its points of a line up to two pixels wide.
        bool Steady = false;
    };

    /// The cover of the markers of `data` (x ascending, no gaps) in `view`.
    /// With a pyramid of the data's size the cost follows the columns and
    /// their stretches; without one every point in view is looked at.
    MarkerCover(const SeriesData& data, const ChartTransform& view);

    /// The index range of the points in and near the view, as
    /// VisibleIndexRange gives it for the clip box.
    std::size_t First() const { return first_; }
    std::size_t Last() const { return last_; }
    /// The columns within the clip box that hold points, left to right.
    const std::vector<Column>& Columns() const { return columns_; }
    /// The centres that keep the fill colour; every other covered pixel shows
    /// the outline colour.
    const std::vector<QPoint>& KeptCentres() const { return kept_; }

    /// The clip box's pixels, and the covered ones among them as bits:
    /// WordsPerColumn() words for each column of the box from its left, bit r
    /// for the box's row top() + r. The same pixels as ForEachCoveredRun's.
    QRect Box() const { return {columnMin_, rowMin_, columnCount_, static_cast<int>(rows_)}; }
    std::size_t WordsPerColumn() const { return words_; }
    const std::uint64_t* CoveredBits() const { return covered_.data(); }

    /// Whether every pixel of `pixels` is covered by some marker; false when
    /// any of them lies outside the clip box.
    bool Covers(const QRect& pixels) const;

    /// Calls `run(rect)` for runs of covered pixels, one pixel column wide,
    /// which together are every covered pixel once.
    template <class Run> void ForEachCoveredRun(Run run) const {
        for (int column = 0; column < columnCount_; ++column) {
            const std::uint64_t* bits = ColumnBits(column);
            std::size_t row = 0;
            while (true) {
                row = NextRow(bits, row, true);
                if (row >= rows_) {
                    break;
                }
                const std::size_t end = std::min(NextRow(bits, row, false), rows_);
                run(QRect(columnMin_ + column, rowMin_ + static_cast<int>(row), 1,
                          static_cast<int>(end - row)));
                row = end;
            }
        }
    }

    /// The rows of `pixels`, one pixel column wide, from the first that no
    /// marker covers to the last; empty when the markers cover them all.
    QRect UncoveredExtent(const QRect& pixels) const {
        const int column = pixels.left() - columnMin_;
        const int top = pixels.top() - rowMin_;
        const int bottom = pixels.bottom() - rowMin_;
        if (pixels.isEmpty() || column < 0 || column >= columnCount_ || top < 0 ||
            static_cast<std::size_t>(bottom) >= rows_) {
            return pixels;
        }
        const std::uint64_t* bits = ColumnBits(column);
        const std::size_t from = NextRow(bits, static_cast<std::size_t>(top), false);
        if (from > static_cast<std::size_t>(bottom)) {
            return {};
        }
        const std::size_t to = PreviousRow(bits, static_cast<std::size_t>(bottom), false);
        return {pixels.left(), rowMin_ + static_cast<int>(from), 1,
                static_cast<int>(to - from) + 1};
    }

private:
    const std::uint64_t* ColumnBits(int column) const {
        return covered_.data() + static_cast<std::size_t>(column) * words_;
    }
    std::size_t NextRow(const std::uint64_t* bits, std::size_t from, bool set) const {
        return ::NextRow(bits, words_, from, set);
    }

    std::size_t first_ = 0;
    std::size_t last_ = 0;
    int columnMin_ = 0;   // pixel column of the clip box's left
    int columnCount_ = 0; // pixel columns of the clip box
    int rowMin_ = 0;      // pixel row of the clip box's top
    std::size_t rows_ = 0;
    std::size_t words_ = 0;              // 64-bit words per column
    std::vector<std::uint64_t> covered_; // words_ per column, bit per row from rowMin_
    std::vector<Column> columns_;
    std::vector<QPoint> kept_;
};
