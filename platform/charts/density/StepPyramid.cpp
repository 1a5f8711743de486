#include "platform/charts/density/StepPyramid.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <span>

namespace {

StepPyramid::Node Merge(const StepPyramid::Node& a, const StepPyramid::Node& b) {
    return {std::min(a.Min, b.Min), std::max(a.Max, b.Max), std::max(a.Step, b.Step)};
}

} // namespace

namespace {

// The summary of y[first, last), for the value type y is stored in.
template <class T>
StepPyramid::Node ScanValues(std::span<const T> values, std::size_t first, std::size_t last) {
    const auto y = [values](std::size_t i) {
        return static_cast<double>(values[i]);
    };
    // Four running summaries instead of one, so that a load's build is not
    // held up by each comparison waiting for the one before.
    constexpr std::size_t Lanes = 4;
    std::array<StepPyramid::Node, Lanes> lanes{};
    lanes.fill({y(first), y(first), first > 0 ? std::abs(y(first) - y(first - 1)) : 0});
    std::size_t i = first + 1;
    for (; i + Lanes <= last; i += Lanes) {
        for (std::size_t lane = 0; lane < Lanes; ++lane) {
            const double value = y(i + lane);
            const double step = std::abs(value - y(i + lane - 1));
            StepPyramid::Node& node = lanes[lane];
            node.Min = value < node.Min ? value : node.Min;
            node.Max = node.Max < value ? value : node.Max;
            node.Step = node.Step < step ? step : node.Step;
        }
    }
    for (; i < last; ++i) {
        lanes[0] = Merge(lanes[0], {y(i), y(i), std::abs(y(i) - y(i - 1))});
    }
    return Merge(Merge(lanes[0], lanes[1]), Merge(lanes[2], lanes[3]));
}

} // namespace

StepPyramid::Node StepPyramid::Scan(std::size_t first, std::size_t last) const {
    assert(first < last && last <= y_.size());
    return y_.Visit([first, last](auto values) { return ScanValues(values, first, last); });
}

void StepPyramid::Push(std::size_t level, const Node& node) {
    if (levels_.size() == level) {
        levels_.emplace_back();
    }
    std::vector<Node>& nodes = levels_[level];
    nodes.push_back(node);
    // Each completed pair climbs one level, once: appending stays amortised O(1).
    if (nodes.size() % 2 == 0) {
        Push(level + 1, Merge(nodes[nodes.size() - 2], nodes.back()));
    }
}

void StepPyramid::Build(const YView& y) {
    Clear();
    // Every level at its final size at once, so that a load costs no regrowth.
    for (std::size_t count = y.size() / BlockSize; count > 0; count /= 2) {
        levels_.emplace_back().reserve(count);
    }
    Append(y);
}

void StepPyramid::Append(const YView& y) {
    assert(y.size() >= y_.size());
    const std::size_t completeBefore = y_.size() / BlockSize;
    y_ = y;
    for (std::size_t block = completeBefore; block < y_.size() / BlockSize; ++block) {
        Push(0, Scan(block * BlockSize, (block + 1) * BlockSize));
    }
}

void StepPyramid::Clear() {
    y_ = {};
    levels_.clear();
}

std::size_t StepPyramid::MemoryBytes() const {
    std::size_t bytes = sizeof(*this) + levels_.capacity() * sizeof(std::vector<Node>);
    for (const std::vector<Node>& nodes : levels_) {
        bytes += nodes.capacity() * sizeof(Node);
    }
    return bytes;
}
