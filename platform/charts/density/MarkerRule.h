#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The rule of the picture that 3 x 3 markers (a one-pixel outline around a
// one-pixel centre, drawn at every point's pixel in point order) leave, in
// its plainest form: a point at a time, with no shortcut. The covered
// pixels are the squares at the points' pixels; a centre keeps its fill
// where its pixel's last point comes after the last point of every square
// that reaches it. Points of a pixel column all come after those of the
// columns to its left, so a column's picture follows from its own points
// and, for its centres, the next column's. MarkerColumn and MarkerCover get
// the same faster; tests hold them to this.

/// What one pixel column's markers leave in the column, rows counted from
/// the top of the clip box.
struct ColumnMarks {
    /// Bit r (of word r / 64; rowCount / 64 + 1 words) set for the rows
    /// within one row of a point: the rows the column's squares cover, in
    /// the column and either side of it.
    std::vector<std::uint64_t> Near;
    /// The rows, ascending, whose centre no later point of the column
    /// covers.
    std::vector<std::uint32_t> Kept;
};

/// The marks of a column whose points lie in the rows `rows`, in point
/// order, in a clip box of `rowCount` rows. A point outside [0, rowCount)
/// marks nothing: the box reaches far enough beyond the plot that no such
/// square shows.
ColumnMarks PlainColumnMarks(std::span<const std::int64_t> rows, std::size_t rowCount);

/// The rows of `kept` (a column's kept centres) whose centre keeps its fill
/// in the picture: those that no point of the next column, whose Near is
/// `nextNear`, lies beside. Every later column lies too far off to reach.
std::vector<std::uint32_t> KeptBesideNext(std::span<const std::uint32_t> kept,
                                          std::span<const std::uint64_t> nextNear);
