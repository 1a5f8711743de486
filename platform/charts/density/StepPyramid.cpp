#include "platform/charts/density/StepPyramid.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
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

// Whole numbers are summed up as integers: the same figures, exact, at a
// fraction of the cost, as a load's first paint builds this over every point.
template <>
StepPyramid::Node ScanValues(std::span<const std::int32_t> values, std::size_t first,
                             std::size_t last) {
    const auto distance = [](std::int32_t a, std::int32_t b) {
        // |a - b| < 2^32 always fits, computed without overflow.
        return a >= b ? static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)
                      : static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a);
    };
    std::int32_t lo = values[first];
    std::int32_t hi = values[first];
    std::uint32_t step = first > 0 ? distance(values[first], values[first - 1]) : 0U;
    for (std::size_t i = first + 1; i < last; ++i) {
        const std::int32_t value = values[i];
        lo = std::min(lo, value);
        hi = std::max(hi, value);
        step = std::max(step, distance(value, values[i - 1]));
    }
    return {static_cast<double>(lo), static_cast<double>(hi), static_cast<double>(step)};
}

} // namespace

StepPyramid::Node StepPyramid::Scan(std::size_t first, std::size_t last) const {
    assert(first < last && last <= y_.size());
    return y_.Visit([first, last](auto values) { return ScanValues(values, first, last); });
}

StepPyramid::Node StepPyramid::Merge::operator()(const Node& a, const Node& b) const {
    return ::Merge(a, b);
}

void StepPyramid::Build(const YView& y) {
    y_ = {};
    levels_.Reset(y.size() / BlockSize);
    Append(y);
}

void StepPyramid::Append(const YView& y) {
    assert(y.size() >= y_.size());
    const std::size_t completeBefore = y_.size() / BlockSize;
    y_ = y;
    for (std::size_t block = completeBefore; block < y_.size() / BlockSize; ++block) {
        levels_.Push(Scan(block * BlockSize, (block + 1) * BlockSize));
    }
}

void StepPyramid::Clear() {
    y_ = {};
    levels_.Clear();
}

std::size_t StepPyramid::MemoryBytes() const {
    return sizeof(*this) + levels_.MemoryBytes();
}
