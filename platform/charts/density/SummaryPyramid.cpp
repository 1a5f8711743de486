#include "platform/charts/density/SummaryPyramid.h"

#include "platform/charts/density/VectorKernels.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <initializer_list>
#include <limits>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

// Min, max and the largest step of y[first, last), for the type y is stored in.
using vector_kernels::Extent;

template <class T>
Extent ScanValues(std::span<const T> values, std::size_t first, std::size_t last) {
    const auto y = [values](std::size_t i) {
        return static_cast<double>(values[i]);
    };
    // Four running summaries instead of one, so that each comparison need
    // not wait for the one before.
    constexpr std::size_t Lanes = 4;
    std::array<Extent, Lanes> lanes{};
    lanes.fill({y(first), y(first), first > 0 ? std::abs(y(first) - y(first - 1)) : 0});
    std::size_t i = first + 1;
    for (; i + Lanes <= last; i += Lanes) {
        for (std::size_t lane = 0; lane < Lanes; ++lane) {
            const double value = y(i + lane);
            const double step = std::abs(value - y(i + lane - 1));
            Extent& extent = lanes[lane];
            extent.Min = value < extent.Min ? value : extent.Min;
            extent.Max = extent.Max < value ? value : extent.Max;
            extent.Step = extent.Step < step ? step : extent.Step;
        }
    }
    for (; i < last; ++i) {
        const double value = y(i);
        lanes[0].Min = std::min(lanes[0].Min, value);
        lanes[0].Max = std::max(lanes[0].Max, value);
        lanes[0].Step = std::max(lanes[0].Step, std::abs(value - y(i - 1)));
    }
    for (std::size_t lane = 1; lane < Lanes; ++lane) {
        lanes[0].Min = std::min(lanes[0].Min, lanes[lane].Min);
        lanes[0].Max = std::max(lanes[0].Max, lanes[lane].Max);
        lanes[0].Step = std::max(lanes[0].Step, lanes[lane].Step);
    }
    return lanes[0];
}

template <>
Extent ScanValues(std::span<const std::int32_t> values, std::size_t first, std::size_t last) {
    return vector_kernels::WholeExtent(values.data(), first, last);
}

// The least and the greatest of `values` that lie strictly between `lo` and
// `hi`; +inf and -inf when none does.
std::pair<double, double> Between(std::initializer_list<double> values, double lo, double hi) {
    double least = Infinity;
    double greatest = -Infinity;
    for (const double value : values) {
        const bool inside = value > lo && value < hi;
        least = inside && value < least ? value : least;
        greatest = inside && value > greatest ? value : greatest;
    }
    return {least, greatest};
}

} // namespace

static_assert(SummaryPyramid::OccupancyBins == vector_kernels::PartCount);

SummaryPyramid::Inner Merged(const SummaryPyramid::Inner& a, const SummaryPyramid::Inner& b) {
    SummaryPyramid::Inner node;
    node.Min = std::min(a.Min, b.Min);
    node.Max = std::max(a.Max, b.Max);
    // Of either side, the least value inside the joint extremes is its Min,
    // else its InnerMin, else its Max, whichever first lies inside; so for
    // the greatest.
    std::tie(node.InnerMin, node.InnerMax) =
        Between({a.Min, a.InnerMin, a.InnerMax, a.Max, b.Min, b.InnerMin, b.InnerMax, b.Max},
                node.Min, node.Max);
    return node;
}

SummaryPyramid::Inner SummaryPyramid::ScanInner(std::size_t first, std::size_t last,
                                                const Node& node) const {
    const auto [lo, hi] = y_.Visit([&](auto values) {
        using T = typename decltype(values)::value_type;
        const auto min = static_cast<T>(node.Min());
        const auto max = static_cast<T>(node.Max());
        return vector_kernels::NextToExtremes(values.data(), first, last, min, max);
    });
    return {node.Min(), node.Max(), lo, hi};
}

SummaryPyramid::Occupancy SummaryPyramid::ScanOccupancy(std::size_t first, std::size_t last,
                                                        const Node& node) const {
    Occupancy bits{};
    const OccupancyGrid grid = grid_;
    if (!(node.Min() >= grid.Min && node.Max() <= grid.Max)) {
        return bits;
    }
    // One byte a part, written without reading, then packed: setting bits
    // would make each point wait for the one before in the same word.
    vector_kernels::PartFlags seen{};
    const auto partOf = [&grid](double value) {
        constexpr auto Last = static_cast<double>(OccupancyBins - 1);
        return static_cast<std::int32_t>(std::min((value - grid.Min) * grid.Scale, Last));
    };
    // Blocks that need their points are marked a run at a time.
    const auto mark = [this, &grid, &seen](std::size_t from, std::size_t to) {
        y_.Visit([&](auto values) {
            vector_kernels::MarkParts(values.data(), from, to, grid.Min, grid.Scale, seen);
        });
    };
    std::size_t run = first;
    for (std::size_t block = first / BlockSize; block < last / BlockSize; ++block) {
        // A block within one part, or one that steps less than a part from
        // point to point and so passes through every part between its
        // extremes, needs none of its points: the part is monotone in the
        // value. Outside dense noise most blocks are so.
        const Node& extent = At(0, block);
        const std::int32_t low = partOf(extent.Min());
        const std::int32_t high = partOf(extent.Max());
        if (low == high || extent.Step() * grid.Scale < 1) {
            std::fill(seen.begin() + low, seen.begin() + high + 1, std::uint8_t{1});
            const std::size_t from = block * BlockSize;
            if (run < from) {
                mark(run, from);
            }
            run = from + BlockSize;
        }
    }
    if (run < last) {
        mark(run, last);
    }
    return vector_kernels::PackFlags(seen);
}

SummaryPyramid::Node SummaryPyramid::Scan(std::size_t first, std::size_t last) const {
    assert(first < last && last <= y_.size());
    const Extent extent =
        y_.Visit([first, last](auto values) { return ScanValues(values, first, last); });
    return WithColors(first, last, extent.Min, extent.Max, extent.Step);
}

SummaryPyramid::Node SummaryPyramid::WithColors(std::size_t first, std::size_t last, double min,
                                                double max, double step) const {
    const std::uint32_t color = hasColors_ ? colors_[first] : 0U;
    const bool same = !hasColors_ || colors_.SameOver(first, last);
    return {min, max, step, color, same};
}

void SummaryPyramid::Build(const YView& y, const ColorView& colors) {
    Clear();
    // Each level's room at once, so that building costs no regrowth.
    for (std::size_t level = 0; Span(level) <= y.size(); ++level) {
        const std::size_t nodes = y.size() / Span(level);
        Level& room = levels_.emplace_back();
        room.Nodes.reserve(nodes);
        room.Inner.reserve(level >= InnerLevel ? nodes : 0);
        room.Parts.reserve(level == OccupancyLevel ? nodes : 0);
    }
    Append(y, colors);
}

void SummaryPyramid::Append(const YView& y, const ColorView& colors) {
    assert(y.size() >= y_.size());
    // Until the first point arrives, any colour scheme may still come.
    if (y_.empty()) {
        hasColors_ = !colors.empty();
    }
    assert(colors.empty() != hasColors_ || y.empty());
    assert(!hasColors_ || colors.size() == y.size());
    const std::size_t completeBefore = y_.size() / BlockSize;
    y_ = y;
    colors_ = colors;
    const std::size_t complete = y_.size() / BlockSize;
    for (std::size_t block = completeBefore; block < complete;) {
        if (fastPaths_ && block % GroupBlocks == 0 && complete - block >= GroupBlocks) {
            PlaceGroup(block);
            block += GroupBlocks;
        } else {
            Place(0, Scan(block * BlockSize, (block + 1) * BlockSize));
            ++block;
        }
    }
    PlaceParts();
}

void SummaryPyramid::PlaceGroup(std::size_t firstBlock) {
    assert(firstBlock % GroupBlocks == 0 && (firstBlock + GroupBlocks) * BlockSize <= y_.size());
    const std::size_t first = firstBlock * BlockSize;
    const std::int32_t* const whole = y_.Visit([](auto values) {
        using T = typename decltype(values)::value_type;
        if constexpr (std::is_same_v<T, std::int32_t>) {
            return values.data();
        } else {
            return static_cast<const std::int32_t*>(nullptr);
        }
    });
    // The kernel reads the point before each block, which the series' first
    // block lacks.
    const bool kernel = whole != nullptr && first > 0;
    std::array<vector_kernels::BlockExtent, GroupBlocks> extents;
    if (kernel) {
        vector_kernels::BlockExtents(whole, first, GroupBlocks, extents.data());
    }
    // Made in place, not assigned over nodes made empty first.
    std::array<Node, GroupBlocks> nodes = [&]<std::size_t... Block>(std::index_sequence<Block...>) {
        const auto node = [&](std::size_t block) {
            const std::size_t from = first + block * BlockSize;
            const vector_kernels::BlockExtent& extent = extents[block];
            return kernel ? WithColors(from, from + BlockSize, extent.Min, extent.Max, extent.Step)
                          : Scan(from, from + BlockSize);
        };
        return std::array<Node, GroupBlocks>{node(Block)...};
    }
    (std::make_index_sequence<GroupBlocks>{});
    while (levels_.size() < InnerLevel) {
        levels_.emplace_back();
    }
    // Each level below takes the group's nodes there, and merges them
    // pairwise into those of the level above.
    std::size_t count = GroupBlocks;
    for (std::size_t level = 0; level < InnerLevel; ++level, count /= 2) {
        std::vector<Node>& here = levels_[level].Nodes;
        here.insert(here.end(), nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(count));
        for (std::size_t pair = 0; pair < count / 2; ++pair) {
            nodes[pair] = Merged(nodes[2 * pair], nodes[2 * pair + 1]);
        }
    }
    Place(InnerLevel, nodes[0]);
}

void SummaryPyramid::Place(std::size_t level, const Node& node) {
    if (levels_.size() == level) {
        levels_.emplace_back();
    }
    Level& here = levels_[level];
    const std::size_t index = here.Nodes.size();
    here.Nodes.push_back(node);
    if (level == InnerLevel) {
        // The node's points were scanned for the blocks below a moment ago,
        // and are read again while in the cache.
        const std::size_t first = index * Span(level);
        const Inner inner = ScanInner(first, first + Span(level), node);
        here.Inner.push_back({inner.InnerMin, inner.InnerMax});
    } else if (level > InnerLevel) {
        const Inner inner =
            Merged(*InnerAt(level - 1, 2 * index), *InnerAt(level - 1, 2 * index + 1));
        here.Inner.push_back({inner.InnerMin, inner.InnerMax});
    }
    if (here.Nodes.size() % 2 == 0) {
        Place(level + 1, Merged(here.Nodes[index - 1], node));
    }
}

void SummaryPyramid::PlaceParts() {
    if (Levels() <= OccupancyLevel) {
        return;
    }
    Level& level = levels_[OccupancyLevel];
    if (level.Parts.empty()) {
        // The grid spans the points of the level's first nodes, from their
        // own extremes.
        double min = Infinity;
        double max = -Infinity;
        for (const Node& node : level.Nodes) {
            min = std::min(min, node.Min());
            max = std::max(max, node.Max());
        }
        const double scale = static_cast<double>(OccupancyBins) / (max - min);
        if (max > min && std::isfinite(scale) && scale > 0) {
            grid_ = {min, max, scale};
        }
    }
    for (std::size_t index = level.Parts.size(); index < level.Nodes.size(); ++index) {
        const std::size_t first = index * Span(OccupancyLevel);
        level.Parts.push_back(
            grid_.Scale > 0 ? ScanOccupancy(first, first + Span(OccupancyLevel), level.Nodes[index])
                            : Occupancy{});
    }
}

void SummaryPyramid::Clear() {
    y_ = {};
    colors_ = {};
    hasColors_ = false;
    levels_ = {};
    grid_ = {};
}

std::pair<double, double> SummaryPyramid::MinMax(std::size_t first, std::size_t last) const {
    const RangeSummary summary = Summarize(first, last);
    return {summary.Min, summary.Max};
}

std::pair<double, double> SummaryPyramid::Bounds(std::size_t first, std::size_t last) const {
    const std::size_t whole = Levels() == 0 ? 0 : Nodes(0);
    const std::size_t lo = first / BlockSize;
    const std::size_t hi = std::min((last + BlockSize - 1) / BlockSize, whole);
    const std::size_t tail = std::max(hi * BlockSize, first);
    auto bounds = tail < last ? MinMax(tail, last) : std::pair{Infinity, -Infinity};
    // Only the extremes: the order of the nodes does not matter.
    const auto take = [this, &bounds](std::size_t level, std::size_t index) {
        const Node& node = At(level, index);
        bounds.first = std::min(bounds.first, node.Min());
        bounds.second = std::max(bounds.second, node.Max());
    };
    ForEachCoveringNode(lo, hi, take, take);
    return bounds;
}

void SummaryPyramid::PrefetchSummary(std::size_t first, std::size_t last) const {
    last = std::min(last, y_.size());
    if (first >= last || Levels() == 0) {
        return;
    }
    y_.Visit([first, last](auto values) {
        PrefetchLine(values.data() + first);
        PrefetchLine(values.data() + last - 1);
    });
    const std::size_t firstBlock = (first + BlockSize - 1) / BlockSize;
    const std::size_t lastBlock = std::min(last / BlockSize, Nodes(0));
    // The blocks of the ragged ends, which stand in for their scans.
    const auto node = [this](std::size_t level, std::size_t index) {
        PrefetchLine(&At(level, index));
    };
    for (const std::size_t block : {first / BlockSize, (last - 1) / BlockSize}) {
        if (block < Nodes(0)) {
            node(0, block);
        }
    }
    if (firstBlock < lastBlock) {
        ForEachCoveringNode(firstBlock, lastBlock, node, node);
    }
}

RangeSummary SummaryPyramid::Summarize(std::size_t first, std::size_t last) const {
    assert(first <= last && last <= y_.size());
    if (first == last) {
        return {Infinity, -Infinity, true, 0};
    }
    const std::size_t firstBlock = (first + BlockSize - 1) / BlockSize;
    const std::size_t lastBlock = last / BlockSize;
    if (firstBlock >= lastBlock) {
        const Node node = Scan(first, last);
        return {node.Min(), node.Max(), node.SameColor(), node.Color()};
    }
    // The whole blocks by their nodes, the ragged ends beside them. Only
    // the extremes and colours are told, so a step reaching before a
    // range's first point does no harm.
    const Node middle = Covering(firstBlock, lastBlock);
    Node node = middle;
    if (first < firstBlock * BlockSize) {
        node = Merged(RaggedBeside(first, firstBlock * BlockSize, middle), node);
    }
    if (lastBlock * BlockSize < last) {
        node = Merged(node, RaggedBeside(lastBlock * BlockSize, last, middle));
    }
    return {node.Min(), node.Max(), node.SameColor(), node.Color()};
}

SummaryPyramid::Node SummaryPyramid::Covering(std::size_t firstBlock, std::size_t lastBlock) const {
    assert(firstBlock < lastBlock && lastBlock <= Nodes(0));
    // The walk meets the left side's nodes left to right and the right
    // side's right to left.
    Node left;
    Node right;
    bool leftEmpty = true;
    bool rightEmpty = true;
    ForEachCoveringNode(
        firstBlock, lastBlock,
        [&](std::size_t level, std::size_t index) {
            left = leftEmpty ? At(level, index) : Merged(left, At(level, index));
            leftEmpty = false;
        },
        [&](std::size_t level, std::size_t index) {
            right = rightEmpty ? At(level, index) : Merged(At(level, index), right);
            rightEmpty = false;
        });
    if (leftEmpty || rightEmpty) {
        return leftEmpty ? right : left;
    }
    return Merged(left, right);
}

bool SummaryPyramid::CannotChange(const Node& part, const Node& beside) {
    const bool colors = !beside.SameColor() || (part.SameColor() && part.Color() == beside.Color());
    return part.Min() >= beside.Min() && part.Max() <= beside.Max() && colors;
}

SummaryPyramid::Node SummaryPyramid::RaggedBeside(std::size_t first, std::size_t last,
                                                  const Node& beside) const {
    assert(first < last && first / BlockSize == (last - 1) / BlockSize);
    const std::size_t block = first / BlockSize;
    if (fastPaths_ && block < Nodes(0) && CannotChange(At(0, block), beside)) {
        return beside;
    }
    return Scan(first, last);
}

std::size_t SummaryPyramid::MemoryBytes() const {
    std::size_t bytes = sizeof(*this) + levels_.capacity() * sizeof(Level);
    for (const Level& level : levels_) {
        bytes += level.Nodes.capacity() * sizeof(Node) +
                 level.Inner.capacity() * sizeof(InnerValues) +
                 level.Parts.capacity() * sizeof(Occupancy);
    }
    return bytes;
}
