#pragma once

#include "platform/charts/density/PointViews.h"
#include "platform/charts/density/Prefetch.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

/// What SummaryPyramid::Summarize knows about an index range.
struct RangeSummary {
    double Min = 0;          // data units, least y in the range (+inf when empty)
    double Max = 0;          // data units, greatest y in the range (-inf when empty)
    bool SameColor = true;   // every point of the range has the colour below
    std::uint32_t Color = 0; // 0x00BBGGRR; meaningful only when SameColor and colours were given
};

/// The one summary that drawing reads over a series' y (and colours), over
/// aligned index ranges: the least and greatest y, exact; the largest step
/// |y[i] - y[i-1]| into any point of the range, rounded up; and whether every
/// point has the same colour, with that colour. Node j of level k sums up
/// the points [j * Span(k), (j + 1) * Span(k)), the pair 2j, 2j + 1 of the
/// level below; from InnerLevel up a node also holds the values next to its
/// extremes, and on OccupancyLevel which parts of the series' range its
/// points fill. There is one way in, Append (Build is Clear and Append):
/// a node gets its extremes and inner values where it is made, by one merge
/// of its pair or, where the level below lacks them, a scan of its points;
/// its parts right after, once the grid they are counted on is known. Readers
/// take a range's nodes by the one walk, ForEachCoveringNode: the line
/// decimation reads the extremes and colours of any index range in O(log n)
/// plus a scan of at most two blocks; the marker cover walks the nodes from
/// the top down to tell stretches that move less than a pixel row from
/// point to point without looking at their points. Built once per load in
/// O(n); appends extend it in amortised O(1). It keeps views of the series'
/// arrays, not copies: after they change, call Append (they only grew) or
/// Build (anything else) before the next query. Its nodes take 24 bytes per
/// 64 points on the lowest level, about 0.75 bytes per point over all
/// levels; from InnerLevel up what lies next to each node's extremes,
/// another 0.0625; and the parts of OccupancyLevel, 0.125. y must hold no
/// NaN.
class SummaryPyramid {
public:
    static constexpr std::size_t BlockSize = 64;

    /// What the pyramid knows of the points of one node or scanned range.
    class Node {
    public:
        Node() = default;
        /// `step` is kept as the least float not below it. Inline: a build
        /// makes one for every block.
        Node(double min, double max, double step, std::uint32_t color = 0, bool sameColor = true)
            : min_(min), max_(max), step_(std::copysign(RoundedUp(step), sameColor ? 1.0F : -1.0F)),
              color_(color) {}

        /// Data units, least and greatest y.
        double Min() const { return min_; }
        double Max() const { return max_; }
        /// Data units, the largest step into one of the points, that into the
        /// first from the point before it included; never below the exact
        /// step, so a stretch can only look less steady than it is.
        double Step() const { return std::fabs(static_cast<double>(step_)); }
        /// Whether every point has Color().
        bool SameColor() const { return !std::signbit(step_); }
        /// 0x00BBGGRR, that of the first point; 0 when no colours were given.
        std::uint32_t Color() const { return color_; }

        /// The node over the points of `a` followed by those of `b`.
        friend Node Merged(const Node& a, const Node& b) {
            Node node;
            node.min_ = a.min_ < b.min_ ? a.min_ : b.min_;
            node.max_ = a.max_ < b.max_ ? b.max_ : a.max_;
            const bool same = a.SameColor() && b.SameColor() && a.color_ == b.color_;
            const float stepA = std::fabs(a.step_);
            const float stepB = std::fabs(b.step_);
            node.step_ = std::copysign(stepA < stepB ? stepB : stepA, same ? 1.0F : -1.0F);
            node.color_ = a.color_;
            return node;
        }

    private:
        // The least float not below `step` (which is never negative):
        // rounding a step up can only make a stretch look less steady, never
        // more.
        static float RoundedUp(double step) {
            if (step > std::numeric_limits<float>::max()) {
                return std::numeric_limits<float>::infinity();
            }
            const auto rounded = static_cast<float>(step);
            // The next float up from a finite one that is not negative is the
            // next bit pattern; added, not chosen, as noise rounds either way
            // at random and a branch would guess wrong half the time.
            const auto below = static_cast<std::uint32_t>(static_cast<double>(rounded) < step);
            return std::bit_cast<float>(std::bit_cast<std::uint32_t>(rounded) + below);
        }

        double min_ = 0;
        double max_ = 0;
        float step_ = 0; // the sign bit, never needed for a step, is set for mixed colours
        std::uint32_t color_ = 0;
    };

    /// Nodes from this level up also tell what lies between their extremes.
    static constexpr std::size_t InnerLevel = 3;

    /// The extremes of a node of InnerLevel or above and the values closest
    /// to them from inside: its points lie at Min, at Max, or within
    /// [InnerMin, InnerMax], each of which some point holds. A node of a few
    /// far outliers among steady points (isolated spikes) is then known row
    /// by row without its points.
    struct Inner {
        double Min = 0;
        double Max = 0;
        double InnerMin = 0; // least y strictly between Min and Max; +inf when none is
        double InnerMax = 0; // greatest y strictly between them; -inf when none is
        /// Whether every point lies at Min or at Max.
        bool OnlyExtremes() const { return !(InnerMin <= InnerMax); }

        /// The node over the points of `a` and those of `b`.
        friend Inner Merged(const Inner& a, const Inner& b);
    };

    /// Nodes of this level also tell which of OccupancyBins equal parts of
    /// the series' range hold a point (the range of the points that filled
    /// the level's first nodes): in dense noise, that shows every row of a
    /// column holding points without reading them.
    static constexpr std::size_t OccupancyLevel = 3;
    static constexpr std::size_t OccupancyBins = 512;
    using Occupancy = std::array<std::uint64_t, OccupancyBins / 64>;

    /// The parts: a value y that a node holds lies in part
    /// floor((y - Min) * Scale), or in the last part when that is
    /// OccupancyBins. Scale is 0 when there are none.
    struct OccupancyGrid {
        double Min = 0;
        double Max = 0;
        double Scale = 0;
    };
    OccupancyGrid Grid() const { return grid_; }
    /// Bit b of node `index` of OccupancyLevel is set when one of its points
    /// lies in part b; no bit is set when its points are not all within the
    /// grid (points appended beyond the first range).
    const Occupancy& OccupancyAt(std::size_t index) const {
        return levels_[OccupancyLevel].Parts[index];
    }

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

    /// Number of levels. Node j of level k covers the points
    /// [j * Span(k), (j + 1) * Span(k)); only nodes whose points all exist
    /// are held.
    std::size_t Levels() const { return levels_.size(); }
    /// Number of nodes of `level`, which must be below Levels().
    std::size_t Nodes(std::size_t level) const { return levels_[level].Nodes.size(); }
    /// Points under each node of `level`.
    static constexpr std::size_t Span(std::size_t level) { return BlockSize << level; }
    /// Node `index` of `level`; both must be in range.
    const Node& At(std::size_t level, std::size_t index) const {
        return levels_[level].Nodes[index];
    }

    /// Visits the O(log n) nodes that together cover the whole blocks
    /// [firstBlock, lastBlock) and no other, bottom-up as in an iterative
    /// segment tree: `left(level, index)` for those of the range's left
    /// side, left to right, and `right(level, index)` for those of its
    /// right side, right to left; every left one lies before every right one.
    /// The one walk of a range's nodes that every reader of ranges takes.
    template <class Left, class Right>
    static void ForEachCoveringNode(std::size_t firstBlock, std::size_t lastBlock, Left left,
                                    Right right) {
        for (std::size_t level = 0; firstBlock < lastBlock;
             ++level, firstBlock /= 2, lastBlock /= 2) {
            if (firstBlock % 2 == 1) {
                left(level, firstBlock++);
            }
            if (lastBlock % 2 == 1) {
                right(level, --lastBlock);
            }
        }
    }

    /// Asks for the memory of node `index` of `level` (both in range), its
    /// inner values included, ahead of the walk that reads it: a walk down
    /// a column's nodes waits on each otherwise, as they lie far apart.
    void Prefetch(std::size_t level, std::size_t index) const {
        const Level& at = levels_[level];
        PrefetchLine(at.Nodes.data() + index);
        if (level >= InnerLevel) {
            PrefetchLine(at.Inner.data() + index);
        }
    }
    /// The same for the parts of node `index` of OccupancyLevel.
    void PrefetchParts(std::size_t index) const {
        if (Levels() <= OccupancyLevel) {
            return;
        }
        const std::vector<Occupancy>& parts = levels_[OccupancyLevel].Parts;
        if (index < parts.size()) {
            // 64 bytes, not aligned to a line: both lines they may span.
            const auto* bytes = reinterpret_cast<const char*>(parts.data() + index);
            PrefetchLine(bytes);
            PrefetchLine(bytes + sizeof(Occupancy) - 1);
        }
    }

    /// Asks for what Summarize(first, last) and Bounds(first, last) read
    /// from the nodes and the points at the range's ends; any range within
    /// Size() is taken, an empty one asks for nothing.
    void PrefetchSummary(std::size_t first, std::size_t last) const;

    /// What node `index` of `level` holds between its extremes; nothing
    /// below InnerLevel. Both must be in range.
    std::optional<Inner> InnerAt(std::size_t level, std::size_t index) const {
        if (level < InnerLevel) {
            return std::nullopt;
        }
        const Node& node = At(level, index);
        const InnerValues& inner = levels_[level].Inner[index];
        return Inner{node.Min(), node.Max(), inner.Least, inner.Greatest};
    }

    /// The summary of any points [first, last) with first < last <= Size(),
    /// by scanning them; for the ragged ends of a range the nodes leave.
    Node Scan(std::size_t first, std::size_t last) const;

    /// {min, max} of y over the indexes [first, last); {+inf, -inf} when the
    /// range is empty. Requires first <= last <= Size().
    std::pair<double, double> MinMax(std::size_t first, std::size_t last) const;
    /// Bounds of y over [first, last), first < last <= Size(), from the
    /// nodes alone: the least and greatest y of the whole blocks that hold
    /// any of those points, and of the points past the last whole block.
    /// No wider than MinMax over the blocks, and no scan of ragged ends.
    std::pair<double, double> Bounds(std::size_t first, std::size_t last) const;
    /// Min, max and colour sameness over [first, last), same requirements.
    RangeSummary Summarize(std::size_t first, std::size_t last) const;

    /// Bytes held by the pyramid itself (not the indexed arrays).
    std::size_t MemoryBytes() const;

    /// Whether a ragged end's own block may stand in for its scan, and
    /// whether the blocks under a node of InnerLevel are taken in together:
    /// off, every ragged end is scanned and every block placed alone, the
    /// plain way that tests hold the other to.
    void UseFastPaths(bool on) { fastPaths_ = on; }
    /// Whether the points of a block summed up by `part` can change neither
    /// the extremes nor the colour sameness of points summed up by
    /// `beside`: they lie within its extremes, and have its one colour
    /// unless it has several.
    static bool CannotChange(const Node& part, const Node& beside);

private:
    // What an Inner holds beyond its node's extremes.
    struct InnerValues {
        double Least;
        double Greatest;
    };
    // One level's nodes, what each holds in an array of its own: the walks
    // that read only the extremes, most of them, then fetch nothing else.
    struct Level {
        std::vector<Node> Nodes;
        std::vector<InnerValues> Inner; // from InnerLevel up
        std::vector<Occupancy> Parts;   // on OccupancyLevel
    };

    // Takes in `node`, the next of `level`, with the values next to its
    // extremes, and the node above once its pair is complete.
    void Place(std::size_t level, const Node& node);
    // Blocks under one node of InnerLevel.
    static constexpr std::size_t GroupBlocks = std::size_t{1} << InnerLevel;
    // Takes in the GroupBlocks blocks from `firstBlock`, a multiple of
    // GroupBlocks and the next block to place, all of whose points exist:
    // what Place does block by block, with the levels below InnerLevel
    // filled in one go.
    void PlaceGroup(std::size_t firstBlock);
    // Gives the nodes of OccupancyLevel that lack them their parts, once the
    // grid is made from the first of them.
    void PlaceParts();
    // The node over the whole blocks [firstBlock, lastBlock), which holds
    // at least one: the walk's nodes merged in point order.
    Node Covering(std::size_t firstBlock, std::size_t lastBlock) const;
    // The points [first, last), all in one block, as they count beside
    // those `beside` sums up: `beside` itself when the block cannot change
    // it, a scan otherwise.
    Node RaggedBeside(std::size_t first, std::size_t last, const Node& beside) const;
    // The node of the points [first, last), whose extremes and largest step
    // are known, with their colours.
    Node WithColors(std::size_t first, std::size_t last, double min, double max, double step) const;
    // The occupancy on grid_ of the points [first, last) that `node` sums up;
    // none when they are not all within it.
    Occupancy ScanOccupancy(std::size_t first, std::size_t last, const Node& node) const;
    // The Inner of the node of InnerLevel over the points [first, last).
    Inner ScanInner(std::size_t first, std::size_t last, const Node& node) const;

    YView y_;
    ColorView colors_;
    bool hasColors_ = false;
    std::vector<Level> levels_;
    OccupancyGrid grid_;
    bool fastPaths_ = true;
};
