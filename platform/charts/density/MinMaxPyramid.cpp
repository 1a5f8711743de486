/*
 * Answers range queries on y and colour by combining stored block summaries with direct scans of
 * the points the blocks do not cover. Build is Clear followed by Append, and Append pushes one
 * node for each block that has become complete. Queries read both the stored levels and the viewed
 * arrays, so the two must describe the same points.
 */
#include "platform/charts/density/MinMaxPyramid.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

} // namespace

MinMaxPyramid::Node MinMaxPyramid::Merge::operator()(const Node& a, const Node& b) const {
    return {std::min(a.Min, b.Min), std::max(a.Max, b.Max), a.Color,
            a.SameColor && b.SameColor && a.Color == b.Color};
}

MinMaxPyramid::Node MinMaxPyramid::Scan(std::size_t first, std::size_t last) const {
    // The infinities are neutral for min and max, so an empty range yields them unchanged; its
    // colour is 0.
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

void MinMaxPyramid::Build(const YView& y, const ColorView& colors) {
    Clear();
    levels_.Reset(y.size() / BlockSize);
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
    // Taken before y_ is replaced, while the pushes come after, because Scan reads the new views.
    // Growing from 100 to 200 points pushes blocks 1 and 2; block 1 is scanned whole, including
    // its older points.
    const std::size_t completeBefore = y_.size() / BlockSize;
    y_ = y;
    colors_ = colors;
    for (std::size_t block = completeBefore; block < y_.size() / BlockSize; ++block) {
        levels_.Push(Scan(block * BlockSize, (block + 1) * BlockSize));
    }
}

void MinMaxPyramid::Clear() {
    y_ = {};
    colors_ = {};
    hasColors_ = false;
    levels_.Clear();
}

std::pair<double, double> MinMaxPyramid::MinMax(std::size_t first, std::size_t last) const {
    const RangeSummary summary = Summarize(first, last);
    return {summary.Min, summary.Max};
}

RangeSummary MinMaxPyramid::Summarize(std::size_t first, std::size_t last) const {
    assert(first <= last && last <= y_.size());
    // Rounds up while lastBlock rounds down, leaving only blocks wholly inside the range. For
    // [100, 300) these are blocks 2 and 3, met as the single node 1 of level 1, with 100..127 and
    // 256..299 scanned.
    const std::size_t firstBlock = (first + BlockSize - 1) / BlockSize;
    const std::size_t lastBlock = last / BlockSize;
    Node node{};
    if (firstBlock >= lastBlock) {
        node = Scan(first, last);
    } else {
        // The ragged ends are scanned; the whole blocks between them are
        // covered by O(log n) nodes, bottom-up as in an iterative segment tree.
        node = Scan(first, firstBlock * BlockSize);
        // An empty scan must be replaced, not merged: its colour 0 would make SameColor false
        // beside any other colour.
        bool empty = first == firstBlock * BlockSize;
        const auto take = [&](const Node& part) {
            node = empty ? part : Merge{}(node, part);
            empty = false;
        };
        Node right = Scan(lastBlock * BlockSize, last);
        bool rightEmpty = last == lastBlock * BlockSize;
        std::size_t lo = firstBlock;
        std::size_t hi = lastBlock;
        for (std::size_t level = 0; lo < hi; ++level, lo /= 2, hi /= 2) {
            if (lo % 2 == 1) {
                take(levels_.At(level, lo++));
            }
            if (hi % 2 == 1) {
                // Nodes from the right end arrive last to first, so each goes in front of what is
                // gathered. This keeps Color that of the range's first point once right is joined
                // on.
                const Node& part = levels_.At(level, --hi);
                right = rightEmpty ? part : Merge{}(part, right);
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
    return sizeof(*this) + levels_.MemoryBytes();
}
