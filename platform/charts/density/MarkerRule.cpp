/*
 * Finds a column's marker picture in two passes: one over the points in order, setting covered
 * rows and noting each row's last point, then one comparing each row with its neighbours. A
 * separate filter drops centres the next column covers.
 */
#include "platform/charts/density/MarkerRule.h"

#include "platform/charts/density/RowBits.h"

#include <algorithm>

ColumnMarks PlainColumnMarks(std::span<const std::int64_t> rows, std::size_t rowCount) {
    ColumnMarks marks;
    marks.Near.assign(rowCount / 64 + 1, 0);
    // Index of each row's last point, plus one; 0 where it holds none.
    std::vector<std::size_t> lastPoint(rowCount, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] < 0 || rows[i] >= static_cast<std::int64_t>(rowCount)) {
            continue;
        }
        const auto row = static_cast<std::size_t>(rows[i]);
        lastPoint[row] = i + 1;
        const std::size_t from = row > 0 ? row - 1 : 0;
        // An in-range row implies rowCount is at least 1, so the subtraction cannot wrap.
        const std::size_t to = std::min(row + 1, rowCount - 1);
        SetRows(marks.Near.data(), from, to - from + 1);
    }
    for (std::size_t row = 0; row < rowCount; ++row) {
        const std::size_t last = lastPoint[row];
        // A later point one row away paints its outline over this centre. For rows 5, 6, 5 the
        // entries are 3 for row 5 and 2 for row 6, so only 5 is kept.
        const bool above = row > 0 && lastPoint[row - 1] > last;
        const bool below = row + 1 < rowCount && lastPoint[row + 1] > last;
        if (last != 0 && !above && !below) {
            marks.Kept.push_back(static_cast<std::uint32_t>(row));
        }
    }
    return marks;
}

std::vector<std::uint32_t> KeptBesideNext(std::span<const std::uint32_t> kept,
                                          std::span<const std::uint64_t> nextNear) {
    std::vector<std::uint32_t> shown;
    for (const std::uint32_t row : kept) {
        if (!AllRows(nextNear.data(), row, 1)) {
            shown.push_back(row);
        }
    }
    return shown;
}
