#pragma once

#include "platform/charts/density/PointViews.h"
#include "platform/charts/density/PyramidLevels.h"

#include <cstddef>
#include <vector>

/// A summary of a series' y values over aligned index ranges: the least and
/// greatest value and the largest step |y[i] - y[i-1]| into any point of the
/// range. Drawing walks it from the top down to tell stretches of points that
/// move less than a pixel row from one point to the next, whose markers then
/// fill every row between the stretch's extremes, without looking at the
/// points. Built once per load in O(n); appends extend it in amortised O(1).
/// It keeps a view of y, not a copy: after y changes, call Append (it only
/// grew) or Build (anything else) before the next query. Its memory is about
/// 0.75 bytes per point. y must hold no NaN.
class StepPyramid {
public:
    static constexpr std::size_t BlockSize = 64;

    /// What the pyramid knows of the points of one node.
    struct Node {
        double Min = 0;  // data units, least y
        double Max = 0;  // data units, greatest y
        double Step = 0; // data units, largest step into one of the points,
                         // that into the first from the point before it included
    };

    /// Indexes `y`.
    void Build(const YView& y);
    /// Takes in the points `y` gained at its end since the last Build or
    /// Append; the array may have moved, its old prefix must be unchanged.
    void Append(const YView& y);
    /// Forgets everything, as after default construction.
    void Clear();

    /// Number of points indexed.
    std::size_t Size() const { return y_.size(); }
    /// Number of levels. Node j of level k covers the points
    /// [j * Span(k), (j + 1) * Span(k)); only nodes whose points all exist
    /// are held.
    std::size_t Levels() const { return levels_.Levels(); }
    /// Number of nodes of `level`, which must be below Levels().
    std::size_t Nodes(std::size_t level) const { return levels_.Nodes(level); }
    /// Points under each node of `level`.
    static constexpr std::size_t Span(std::size_t level) { return BlockSize << level; }
    /// Node `index` of `level`; both must be in range.
    const Node& At(std::size_t level, std::size_t index) const { return levels_.At(level, index); }

    /// The summary of any points [first, last) with first < last <= Size(),
    /// by scanning them; for the ragged ends of a range the nodes leave.
    Node Scan(std::size_t first, std::size_t last) const;

    /// Bytes held by the pyramid itself (not the indexed array).
    std::size_t MemoryBytes() const;

private:
    struct Merge {
        Node operator()(const Node& a, const Node& b) const;
    };

    YView y_;
    PyramidLevels<Node, Merge> levels_;
};
