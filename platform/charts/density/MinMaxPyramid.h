#pragma once

#include "platform/charts/density/PointViews.h"
#include "platform/charts/density/PyramidLevels.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

/// What MinMaxPyramid::Summarize knows about an index range.
struct RangeSummary {
    double Min = 0;          // data units, least y in the range (+inf when empty)
    double Max = 0;          // data units, greatest y in the range (-inf when empty)
    bool SameColor = true;   // every point of the range has the colour below
    std::uint32_t Color = 0; // 0x00BBGGRR; meaningful only when SameColor and colours were given
};

/// Min and max of y (and whether the colour is the same) over any index range
/// of a series, in O(log n) plus a scan of at most two blocks of BlockSize
/// points at the range's ends. Built once per load in O(n); appends extend it
/// in amortised O(1). It keeps views of the series' arrays, not copies: after
/// the arrays change, call Append (they only grew) or Build (anything else)
/// before the next query. Its memory is about 0.75 bytes per point, beside
/// the points themselves. y must hold no NaN.
class MinMaxPyramid {
public:
    static constexpr std::size_t BlockSize = 64;

    /// Indexes `y` (and, when not empty, `colors`, one per point).
    void Build(const YView& y, const ColorView& colors = {});
    /// Takes in the points that `y` and `colors` gained at their end since the
    /// last Build or Append; the arrays may have moved, their old prefix must
    /// be unchanged. Once points are indexed, `colors` must stay empty, or
    /// stay one per point, as it was for the first of them.
    void Append(const YView& y, const ColorView& colors = {});
    /// Forgets everything, as after default construction.
    void Clear();

    /// Number of points indexed.
    std::size_t Size() const { return y_.size(); }
    /// Whether colours are indexed with the points.
    bool HasColors() const { return hasColors_; }

    /// {min, max} of y over the indexes [first, last); {+inf, -inf} when the
    /// range is empty. Requires first <= last <= Size().
    std::pair<double, double> MinMax(std::size_t first, std::size_t last) const;
    /// Min, max and colour sameness over [first, last), same requirements.
    RangeSummary Summarize(std::size_t first, std::size_t last) const;

    /// Bytes held by the pyramid itself (not the indexed arrays).
    std::size_t MemoryBytes() const;

private:
    struct Node {
        double Min;
        double Max;
        std::uint32_t Color;
        bool SameColor;
    };
    struct Merge {
        Node operator()(const Node& a, const Node& b) const;
    };
    Node Scan(std::size_t first, std::size_t last) const;

    YView y_;
    ColorView colors_;
    bool hasColors_ = false;
    // levels_[0][b] sums up block b (points b*BlockSize .. +BlockSize) and
    // levels_[k][j] the pair levels_[k-1][2j], levels_[k-1][2j+1]; only
    // complete blocks and pairs are held, the rest is scanned at query time.
    PyramidLevels<Node, Merge> levels_;
};
