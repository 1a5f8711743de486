/*
 * Checks a pyramid of per-range minimum, maximum and largest step against a plain scan of the same
 * points. Generated series go in through one Build or through repeated Append calls on a growing
 * array, and one shared check then compares the size, level and node counts, nodes and sampled
 * scans with the reference. Other tests reuse a pyramid after Build and Clear, and bound its
 * memory.
 */
#include "platform/charts/density/StepPyramid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// What a node over the points [first, last) must say, found point by point.
StepPyramid::Node Reference(const std::vector<double>& y, std::size_t first, std::size_t last) {
    // The step into the first point counts too, though it starts outside the range; only point 0
    // has none. For {0, 1, 3, 6} and [2, 4), steps 3-1 and 6-3 give Step 3. The range must not be
    // empty, since y[first] is read at once.
    StepPyramid::Node node{y[first], y[first], first > 0 ? std::abs(y[first] - y[first - 1]) : 0};
    for (std::size_t i = first + 1; i < last; ++i) {
        node.Min = std::min(node.Min, y[i]);
        node.Max = std::max(node.Max, y[i]);
        node.Step = std::max(node.Step, std::abs(y[i] - y[i - 1]));
    }
    return node;
}

::testing::AssertionResult Same(const StepPyramid::Node& found, const StepPyramid::Node& expected) {
    // Equality is exact: each figure is a point's value or one subtraction of two neighbours, so
    // no rounding builds up that would need a tolerance.
    if (found.Min == expected.Min && found.Max == expected.Max && found.Step == expected.Step) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "{" << found.Min << ", " << found.Max << ", " << found.Step << "} instead of {"
           << expected.Min << ", " << expected.Max << ", " << expected.Step << "}";
}

enum class Steps {
    Growing,   // the largest step and value of a range are its last
    Shrinking, // the largest step and value of a range are its first
    Random,    // of every size, with a few far larger ones
};

// Both series rise and differ in where the steps are large. For four points, Growing gives 0, 1,
// 4, 9 with steps 1, 3, 5, and Shrinking gives -16, -9, -4, -1 with steps 7, 5, 3.
std::vector<double> Values(Steps steps, std::size_t count) {
    std::vector<double> y;
    y.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto n = static_cast<double>(steps == Steps::Growing ? i : count - i);
        y.push_back(steps == Steps::Growing ? n * n : -n * n);
    }
    return y;
}

std::vector<double> RandomWalk(std::size_t count) {
    // The fixed seed repeats the same walk, so a failure can be reproduced.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> step(-1, 1);
    std::uniform_int_distribution<int> jump(0, 500);
    std::vector<double> y;
    y.reserve(count);
    double value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // About one step in 501 is stretched a hundredfold, so a few steps dominate the ranges
        // that hold them.
        value += step(random) * (jump(random) == 0 ? 100 : 1);
        y.push_back(value);
    }
    return y;
}

// Every node the pyramid should hold, and no more, and scans of ranges with
// ends on, beside and between block boundaries.
void ExpectMatchesReference(const StepPyramid& steps, const std::vector<double>& y) {
    ASSERT_EQ(steps.Size(), y.size());
    std::size_t levels = 0;
    // A level exists once the points fill one of its spans.
    while (y.size() >= StepPyramid::Span(levels)) {
        ++levels;
    }
    ASSERT_EQ(steps.Levels(), levels);
    for (std::size_t level = 0; level < levels; ++level) {
        const std::size_t span = StepPyramid::Span(level);
        // The division rounds down: points past the last whole span get no node at that level.
        ASSERT_EQ(steps.Nodes(level), y.size() / span) << "level " << level;
        for (std::size_t index = 0; index < steps.Nodes(level); ++index) {
            ASSERT_TRUE(
                Same(steps.At(level, index), Reference(y, index * span, (index + 1) * span)))
                << "level " << level << ", node " << index;
        }
    }
    // A stride of 61 shifts the start against 64-point blocks: 0, 61, 122 and 183 lie at offsets
    // 0, 61, 58 and 55.
    for (std::size_t first = 0; first < y.size(); first += 61) {
        for (const std::size_t length :
             {std::size_t{1}, std::size_t{2}, std::size_t{64}, std::size_t{65}, std::size_t{200}}) {
            const std::size_t last = std::min(first + length, y.size());
            ASSERT_TRUE(Same(steps.Scan(first, last), Reference(y, first, last)))
                << "[" << first << ", " << last << ")";
        }
    }
}

TEST(StepPyramid, NodesSumUpTheirPointsAfterBuildOrAppends) {
    // Sizes around whole blocks and whole pairs of blocks, and odd ones.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65},
          std::size_t{128}, std::size_t{1000}, std::size_t{4096}, std::size_t{5001}}) {
        struct Shape {
            const char* name;
            Steps steps;
        };
        for (const Shape shape :
             {Shape{"GrowingSteps", Steps::Growing}, Shape{"ShrinkingSteps", Steps::Shrinking},
              Shape{"RandomSteps", Steps::Random}}) {
            SCOPED_TRACE(std::string(shape.name) + " over " + std::to_string(size) + " points");
            const std::vector<double> y =
                shape.steps == Steps::Random ? RandomWalk(size) : Values(shape.steps, size);
            {
                SCOPED_TRACE("Build");
                StepPyramid steps;
                steps.Build(y);
                ExpectMatchesReference(steps, y);
            }
            {
                // Appending as a load does: the array grows, sometimes moving.
                SCOPED_TRACE("Appended");
                StepPyramid steps;
                std::vector<double> growing;
                // Chunks of 1, 4, 13, 40 and so on cut across blocks; 64 points arrive as totals
                // of 1, 5, 18, 58 and 64. With size 0 nothing is appended, and the untouched
                // pyramid must match an empty series.
                for (std::size_t chunk = 1; growing.size() < size; chunk = chunk * 3 + 1) {
                    const std::size_t end = std::min(size, growing.size() + chunk);
                    growing.insert(growing.end(),
                                   y.begin() + static_cast<std::ptrdiff_t>(growing.size()),
                                   y.begin() + static_cast<std::ptrdiff_t>(end));
                    // Append is handed the whole array so far, not just the new chunk.
                    steps.Append(growing);
                }
                ExpectMatchesReference(steps, growing);
            }
        }
    }
}

TEST(StepPyramid, RebuildForgetsTheOldPoints) {
    const std::vector<double> large = RandomWalk(3000);
    const std::vector<double> small = {0, 1, 3, 6};
    StepPyramid steps;
    steps.Build(large);
    // No Clear comes between the builds, so anything left of the 3000 points would show in the
    // counts.
    steps.Build(small);
    ExpectMatchesReference(steps, small);
    steps.Clear();
    EXPECT_EQ(steps.Size(), 0U);
    // After Clear, Append alone must take in everything from point 0.
    steps.Append(large);
    ExpectMatchesReference(steps, large);
}

TEST(StepPyramid, MemoryIsSmallBesideThePoints) {
    const std::vector<double> y = RandomWalk(1'000'000);
    StepPyramid steps;
    steps.Build(y);
    // Under a byte a point, beside the 20 that x, y and a colour take.
    EXPECT_LT(steps.MemoryBytes(), y.size());
}

} // namespace
