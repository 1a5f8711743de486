#include "platform/charts/density/MinMaxPyramid.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

} // namespace

MinMaxPyramid::Node MinMaxPyramid::Merge(const Node& a, const Node& b) {
    return {std::min(a.Min, b.Min), std::max(a.Max, b.Max), a.Color,
            a.SameColor && b.SameColor && a.Color == b.Color};
}

MinMaxPyramid::Node MinMaxPyramid::Scan(std::size_t first, std::size_t last) const {
    Node node{Infinity, -Infinity, hasColors_ && first < last ? colors_[first] : 0U, true};
    y_.Visit([&node, first, last](auto y) {
        for (std::size_t i = first; i < last; ++i) {
            const auto value = static_cast<double>(y[i]);
            node.Min = std::min(node.Min, value);
            node.Max = std::max(node.Max, value);
        }
    });
    if (hasColors_ && !colors_.OneColor()) {
        for (std::size_t i = first; i < last; ++i) {
            node.SameColor = node.SameColor && colors_[i] == node.Color;
        }
    }
    return node;
}

void MinMaxPyramid::Push(std::size_t level, const Node& node) {
    if (levels_.size() == level) {
        levels_.emplace_back();
    }
    std::vector<Node>& nodes = levels_[level];
    nodes.push_back(node);
    // A completed pair is summed up one level higher; each node climbs at
    // most once, which keeps appending amortised O(1).
    if (nodes.size() % 2 == 0) {
        Push(level + 1, Merge(nodes[nodes.size() - 2], nodes.back()));
    }
}

void MinMaxPyramid::Build(const YView& y, const ColorView& colors) {
    Clear();
    // Each level is made at its final size once, so a load costs no regrowth.
    for (std::size_t count = y.size() / BlockSize; count > 0; count /= 2) {
        levels_.emplace_back().reserve(count);
    }
    Append(y, colors);
}

void MinMaxPyramid::Append(const YView& y, const ColorView& colors) {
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
    for (std::size_t block = completeBefore; block < y_.size() / BlockSize; ++block) {
        Push(0, Scan(block * BlockSize, (block + 1) * BlockSize));
    }
}

void MinMaxPyramid::Clear() {
    y_ = {};
    colors_ = {};
    hasColors_ = false;
    levels_.clear();
}

std::pair<double, double> MinMaxPyramid::MinMax(std::size_t first, std::size_t last) const {
    const RangeSummary summary = Summarize(first, last);
    return {summary.Min, summary.Max};
}

RangeSummary MinMaxPyramid::Summarize(std::size_t first, std::size_t last) const {
    assert(first <= last && last <= y_.size());
    const std::size_t firstBlock = (first + BlockSize - 1) / BlockSize;
    const std::size_t lastBlock = last / BlockSize;
    Node node{};
    if (firstBlock >= lastBlock) {
        node = Scan(first, last);
    } else {
        // The ragged ends are scanned; the whole blocks between them are
        // covered by O(log n) nodes, bottom-up as in an iterative segment tree.
        node = Scan(first, firstBlock * BlockSize);
        bool empty = first == firstBlock * BlockSize;
        const auto take = [&](const Node& part) {
            node = empty ? part : Merge(node, part);
            empty = false;
        };
        Node right = Scan(lastBlock * BlockSize, last);
        bool rightEmpty = last == lastBlock * BlockSize;
        std::size_t lo = firstBlock;
        std::size_t hi = lastBlock;
        for (std::size_t level = 0; lo < hi; ++level, lo /= 2, hi /= 2) {
            const std::vector<Node>& nodes = levels_[level];
            if (lo % 2 == 1) {
                take(nodes[lo++]);
            }
            if (hi % 2 == 1) {
                const Node& part = nodes[--hi];
                right = rightEmpty ? part : Merge(part, right);
                rightEmpty = false;
            }
        }
        if (!rightEmpty) {
            take(right);
        }
    }
    return {node.Min, node.Max, node.SameColor, node.Color};
}

std::size_t MinMaxPyramid::MemoryBytes() const {
    std::size_t bytes = sizeof(*this) + levels_.capacity() * sizeof(std::vector<Node>);
    for (const std::vector<Node>& nodes : levels_) {
        bytes += nodes.capacity() * sizeof(Node);
    }
    return bytes;
}
