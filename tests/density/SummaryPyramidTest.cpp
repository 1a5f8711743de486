#include "platform/charts/density/SummaryPyramid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

// Points as the plain model sees them: y and a colour each.
struct Series {
    std::vector<double> y;
    std::vector<std::uint32_t> colors;
};

// What a node or scan over [first, last) must say, found point by point;
// the step is exact here.
struct Expected {
    double Min;
    double Max;
    double Step;
    bool SameColor;
    std::uint32_t Color;
};

Expected Model(const Series& series, std::size_t first, std::size_t last) {
    const std::vector<double>& y = series.y;
    Expected expected{y[first], y[first], first > 0 ? std::abs(y[first] - y[first - 1]) : 0, true,
                      series.colors.empty() ? 0U : series.colors[first]};
    for (std::size_t i = first + 1; i < last; ++i) {
        expected.Min = std::min(expected.Min, y[i]);
        expected.Max = std::max(expected.Max, y[i]);
        expected.Step = std::max(expected.Step, std::abs(y[i] - y[i - 1]));
        expected.SameColor =
            expected.SameColor && (series.colors.empty() || series.colors[i] == expected.Color);
    }
    return expected;
}

// Min and Max exact; Step the least float not below the exact step.
::testing::AssertionResult Same(const SummaryPyramid::Node& found, const Expected& expected) {
    const auto step = static_cast<float>(found.Step());
    const bool stepRight =
        static_cast<double>(step) == found.Step() && found.Step() >= expected.Step &&
        (step == 0 || static_cast<double>(std::nextafter(step, 0.0F)) < expected.Step);
    const bool colorRight = found.SameColor() == expected.SameColor &&
                            (!expected.SameColor || found.Color() == expected.Color);
    if (found.Min() == expected.Min && found.Max() == expected.Max && stepRight && colorRight) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "{" << found.Min() << ", " << found.Max() << ", " << found.Step() << ", "
           << found.SameColor() << ", " << found.Color() << "} instead of {" << expected.Min << ", "
           << expected.Max << ", " << expected.Step << ", " << expected.SameColor << ", "
           << expected.Color << "}";
}

enum class Shape {
    Growing,   // the largest step and value of a range are its last
    Shrinking, // the largest step and value of a range are its first
    Walk,      // steps of every size, a few far larger ones
    Extremes,  // whole numbers over the whole 32-bit range, steps up to 2^32 - 1
    Spikes,    // one value, with now and then one of two others far off
    Mixed,     // blocks of one value each between pairs of blocks of noise
};

// Colours come in runs of random length, so that ranges inside one run and
// across changes are both common; they include the all-ones word and the
// default point colour, which a point may take like any other.
Series Make(Shape shape, std::size_t count, bool colors, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> step(-1, 1);
    std::uniform_int_distribution<int> jump(0, 500);
    std::uniform_int_distribution<std::int32_t> whole(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int> runLength(1, 300);
    const std::uint32_t palette[] = {0xFFFFFFFFU, 0x1FFFFFFFU, 0x00FE2418U, 0U, 0x80000000U};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(palette) - 1);
    Series series;
    double walk = 0;
    std::uint32_t color = palette[0];
    int left = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto n = static_cast<double>(shape == Shape::Growing ? i : count - i);
        switch (shape) {
        case Shape::Growing:
            series.y.push_back(n * n);
            break;
        case Shape::Shrinking:
            series.y.push_back(-n * n);
            break;
        case Shape::Walk:
            walk += step(random) * (jump(random) == 0 ? 100 : 1);
            series.y.push_back(walk);
            break;
        case Shape::Extremes:
            series.y.push_back(i % 7 == 3 ? (i % 2 == 0 ? INT32_MIN : INT32_MAX) : whole(random));
            break;
        case Shape::Spikes:
            series.y.push_back(i % 700 == 5 ? INT32_MAX : (i % 1100 == 9 ? INT32_MIN : 7));
            break;
        case Shape::Mixed: {
            const std::size_t block = i / SummaryPyramid::BlockSize;
            series.y.push_back(block % 3 == 0 ? static_cast<double>(block) : whole(random));
            break;
        }
        }
        if (colors) {
            if (left-- == 0) {
                color = palette[pick(random)];
                left = runLength(random);
            }
            series.colors.push_back(color);
        }
    }
    return series;
}

// The y of `series` as the pyramid is given it: whole numbers as a load
// keeps them, the rest as doubles.
struct Stored {
    std::vector<std::int32_t> whole;
    const std::vector<double>* wide = nullptr;
    YView View() const { return wide != nullptr ? YView(*wide) : YView(whole); }
};

Stored Store(const Series& series, bool whole) {
    Stored stored;
    if (!whole) {
        stored.wide = &series.y;
        return stored;
    }
    for (const double y : series.y) {
        stored.whole.push_back(static_cast<std::int32_t>(y));
    }
    return stored;
}

// What a node of SummaryPyramid::InnerLevel or above must hold.
SummaryPyramid::Inner InnerModel(const Series& series, std::size_t first, std::size_t last) {
    const Expected extent = Model(series, first, last);
    SummaryPyramid::Inner inner{extent.Min, extent.Max, Infinity, -Infinity};
    for (std::size_t i = first; i < last; ++i) {
        const double y = series.y[i];
        if (y > extent.Min && y < extent.Max) {
            inner.InnerMin = std::min(inner.InnerMin, y);
            inner.InnerMax = std::max(inner.InnerMax, y);
        }
    }
    return inner;
}

// Every node the pyramid should hold, and no more; scans of ranges with
// ends on, beside and between block boundaries; summaries of ranges.
void ExpectMatchesModel(const SummaryPyramid& pyramid, const Series& series) {
    const std::size_t size = series.y.size();
    ASSERT_EQ(pyramid.Size(), size);
    ASSERT_EQ(pyramid.HasColors(), !series.colors.empty());
    std::size_t levels = 0;
    while (size >= SummaryPyramid::Span(levels)) {
        ++levels;
    }
    ASSERT_EQ(pyramid.Levels(), levels);
    for (std::size_t level = 0; level < levels; ++level) {
        const std::size_t span = SummaryPyramid::Span(level);
        ASSERT_EQ(pyramid.Nodes(level), size / span) << "level " << level;
        for (std::size_t index = 0; index < pyramid.Nodes(level); ++index) {
            ASSERT_TRUE(
                Same(pyramid.At(level, index), Model(series, index * span, (index + 1) * span)))
                << "level " << level << ", node " << index;
            const std::optional<SummaryPyramid::Inner> inner = pyramid.InnerAt(level, index);
            ASSERT_EQ(inner.has_value(), level >= SummaryPyramid::InnerLevel);
            if (inner) {
                const SummaryPyramid::Inner expected =
                    InnerModel(series, index * span, (index + 1) * span);
                EXPECT_EQ(inner->Min, expected.Min) << "level " << level << ", node " << index;
                EXPECT_EQ(inner->Max, expected.Max) << "level " << level << ", node " << index;
                EXPECT_EQ(inner->InnerMin, expected.InnerMin)
                    << "level " << level << ", node " << index;
                EXPECT_EQ(inner->InnerMax, expected.InnerMax)
                    << "level " << level << ", node " << index;
            }
        }
    }
    for (std::size_t first = 0; first < size; first += 61) {
        for (const std::size_t length : {std::size_t{1}, std::size_t{2}, std::size_t{64},
                                         std::size_t{65}, std::size_t{200}, std::size_t{1000}}) {
            const std::size_t last = std::min(first + length, size);
            ASSERT_TRUE(Same(pyramid.Scan(first, last), Model(series, first, last)))
                << "[" << first << ", " << last << ")";
            const RangeSummary summary = pyramid.Summarize(first, last);
            const Expected expected = Model(series, first, last);
            ASSERT_EQ(summary.Min, expected.Min) << "[" << first << ", " << last << ")";
            ASSERT_EQ(summary.Max, expected.Max) << "[" << first << ", " << last << ")";
            ASSERT_EQ(summary.SameColor, expected.SameColor) << "[" << first << ", " << last << ")";
            if (expected.SameColor) {
                ASSERT_EQ(summary.Color, expected.Color);
            }
        }
    }
}

TEST(SummaryPyramid, NodesAndScansSumUpTheirPointsAfterBuildOrAppends) {
    // Sizes around whole blocks and whole pairs of blocks, and odd ones.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65},
          std::size_t{128}, std::size_t{1000}, std::size_t{4096}, std::size_t{5001}}) {
        struct Case {
            const char* name;
            Shape shape;
            bool whole; // y stored as 32-bit integers
        };
        for (const Case shape :
             {Case{"GrowingSteps", Shape::Growing, false},
              Case{"ShrinkingSteps", Shape::Shrinking, false}, Case{"Walk", Shape::Walk, false},
              Case{"ExtremesWhole", Shape::Extremes, true},
              Case{"ExtremesWide", Shape::Extremes, false},
              Case{"SpikesWhole", Shape::Spikes, true}, Case{"SpikesWide", Shape::Spikes, false}}) {
            for (const bool colors : {false, true}) {
                SCOPED_TRACE(std::string(shape.name) + (colors ? " coloured" : "") + " over " +
                             std::to_string(size) + " points");
                const Series series = Make(shape.shape, size, colors, 3);
                const Stored stored = Store(series, shape.whole);
                {
                    SCOPED_TRACE("Build");
                    SummaryPyramid pyramid;
                    pyramid.Build(stored.View(), ColorView(series.colors));
                    ExpectMatchesModel(pyramid, series);
                }
                {
                    // Appending as a load does: the arrays grow, moving as
                    // they do.
                    SCOPED_TRACE("Appended");
                    SummaryPyramid pyramid;
                    Series growing;
                    for (std::size_t chunk = 1; growing.y.size() < size; chunk = chunk * 3 + 1) {
                        const std::size_t end = std::min(size, growing.y.size() + chunk);
                        for (std::size_t i = growing.y.size(); i < end; ++i) {
                            growing.y.push_back(series.y[i]);
                            if (colors) {
                                growing.colors.push_back(series.colors[i]);
                            }
                        }
                        growing.y.shrink_to_fit();
                        growing.colors.shrink_to_fit();
                        const Stored part = Store(growing, shape.whole);
                        pyramid.Append(part.View(), ColorView(growing.colors));
                        ASSERT_EQ(pyramid.Size(), growing.y.size());
                    }
                    // The last view is gone with `part`; a view of the same
                    // points again takes in nothing new.
                    const Stored final = Store(growing, shape.whole);
                    pyramid.Append(final.View(), ColorView(growing.colors));
                    ExpectMatchesModel(pyramid, growing);
                }
            }
        }
    }
}

// Whether two pyramids hold the same nodes, inner values, grid and parts.
::testing::AssertionResult Identical(const SummaryPyramid& got, const SummaryPyramid& want) {
    if (got.Levels() != want.Levels()) {
        return ::testing::AssertionFailure() << got.Levels() << " levels, not " << want.Levels();
    }
    for (std::size_t level = 0; level < want.Levels(); ++level) {
        if (got.Nodes(level) != want.Nodes(level)) {
            return ::testing::AssertionFailure() << "level " << level << " has " << got.Nodes(level)
                                                 << " nodes, not " << want.Nodes(level);
        }
        for (std::size_t index = 0; index < want.Nodes(level); ++index) {
            const SummaryPyramid::Node& a = got.At(level, index);
            const SummaryPyramid::Node& b = want.At(level, index);
            const auto inner = [](const std::optional<SummaryPyramid::Inner>& node) {
                return node ? std::vector<double>{node->Min, node->Max, node->InnerMin,
                                                  node->InnerMax}
                            : std::vector<double>{};
            };
            const bool parts = level != SummaryPyramid::OccupancyLevel ||
                               got.OccupancyAt(index) == want.OccupancyAt(index);
            if (a.Min() != b.Min() || a.Max() != b.Max() || a.Step() != b.Step() ||
                a.SameColor() != b.SameColor() || a.Color() != b.Color() ||
                inner(got.InnerAt(level, index)) != inner(want.InnerAt(level, index)) || !parts) {
                return ::testing::AssertionFailure() << "level " << level << ", node " << index;
            }
        }
    }
    const SummaryPyramid::OccupancyGrid a = got.Grid();
    const SummaryPyramid::OccupancyGrid b = want.Grid();
    if (a.Min != b.Min || a.Max != b.Max || a.Scale != b.Scale) {
        return ::testing::AssertionFailure() << "another grid";
    }
    return ::testing::AssertionSuccess();
}

// The blocks under a node of InnerLevel are taken in together where all of
// them are new, whole y by a kernel from the second such node on; block by
// block, the plain way, gives the same pyramid. Sizes on either side of one,
// two and nine such nodes, built at once or appended in cuts across them.
TEST(SummaryPyramid, GroupsOfBlocksGiveWhatBlockByBlockGives) {
    constexpr std::size_t Group = SummaryPyramid::Span(SummaryPyramid::InnerLevel);
    for (const Shape shape : {Shape::Shrinking, Shape::Walk, Shape::Extremes, Shape::Mixed}) {
        for (const std::size_t size : {Group - 1, Group, Group + 1, 2 * Group - 1, 2 * Group,
                                       2 * Group + 1, 9 * Group - 1, 9 * Group, 9 * Group + 1}) {
            for (const bool whole : {true, false}) {
                for (const bool colors : {false, true}) {
                    SCOPED_TRACE(std::to_string(static_cast<int>(shape)) + " over " +
                                 std::to_string(size) + (whole ? " whole" : " wide") +
                                 (colors ? " coloured" : ""));
                    const Series series = Make(shape, size, colors, 5);
                    const Stored stored = Store(series, whole);
                    SummaryPyramid fast;
                    fast.Build(stored.View(), ColorView(series.colors));
                    SummaryPyramid plain;
                    plain.UseFastPaths(false);
                    plain.Build(stored.View(), ColorView(series.colors));
                    ASSERT_TRUE(Identical(fast, plain));
                    // Each cut's points, in arrays of their own, as a load
                    // that moves them as they grow.
                    SummaryPyramid appended;
                    SummaryPyramid appendedPlain;
                    appendedPlain.UseFastPaths(false);
                    Series prefix;
                    for (const std::size_t cut : {Group / 2, Group + 64, 2 * Group + 3, size}) {
                        const auto end = static_cast<std::ptrdiff_t>(std::min(cut, size));
                        prefix.y.assign(series.y.begin(), series.y.begin() + end);
                        prefix.colors.assign(series.colors.begin(),
                                             series.colors.begin() + (colors ? end : 0));
                        prefix.y.shrink_to_fit();
                        const Stored part = Store(prefix, whole);
                        appended.Append(part.View(), ColorView(prefix.colors));
                        appendedPlain.Append(part.View(), ColorView(prefix.colors));
                    }
                    ASSERT_TRUE(Identical(appended, appendedPlain));
                }
            }
        }
    }
}

// Every range of a few blocks, and random ones of a long series, against the
// model: the ragged ends scanned, the blocks between them from the nodes;
// and the bounds that the nodes alone give.
TEST(SummaryPyramid, SummariesOfAnyRangeAgreeWithTheModel) {
    const std::size_t B = SummaryPyramid::BlockSize;
    for (const std::size_t n : {std::size_t{1}, B - 1, B, B + 1, 5 * B + 3, std::size_t{20011}}) {
        SCOPED_TRACE(n);
        const Series series = Make(Shape::Walk, n, true, static_cast<unsigned>(n));
        SummaryPyramid pyramid;
        pyramid.Build(series.y, series.colors);
        const auto expect = [&](std::size_t first, std::size_t last) {
            const RangeSummary summary = pyramid.Summarize(first, last);
            const Expected expected = Model(series, first, last);
            ASSERT_EQ(summary.Min, expected.Min) << first << ".." << last;
            ASSERT_EQ(summary.Max, expected.Max) << first << ".." << last;
            ASSERT_EQ(summary.SameColor, expected.SameColor) << first << ".." << last;
            if (expected.SameColor) {
                ASSERT_EQ(summary.Color, expected.Color) << first << ".." << last;
            }
            // Bounds from the nodes hold the range, and no more than the
            // blocks that hold it (and the points past the last whole one).
            const auto [low, high] = pyramid.Bounds(first, last);
            const Expected blocks =
                Model(series, first / B * B, std::min(n, (last + B - 1) / B * B));
            ASSERT_LE(low, expected.Min) << first << ".." << last;
            ASSERT_GE(high, expected.Max) << first << ".." << last;
            ASSERT_GE(low, blocks.Min) << first << ".." << last;
            ASSERT_LE(high, blocks.Max) << first << ".." << last;
        };
        if (n <= 5 * B + 3) {
            for (std::size_t first = 0; first < n; ++first) {
                for (std::size_t last = first + 1; last <= n; ++last) {
                    expect(first, last);
                }
            }
        } else {
            std::mt19937_64 random(11);
            std::uniform_int_distribution<std::size_t> index(0, n);
            for (int i = 0; i < 20000; ++i) {
                const std::size_t a = index(random);
                const std::size_t b = index(random);
                if (a != b) {
                    expect(std::min(a, b), std::max(a, b));
                }
            }
        }
    }
}

// A ragged end is summed up by its block's node in place of a scan only
// where that block cannot change the summary of the whole blocks beside it:
// each side of each threshold (the least and greatest value, the one
// colour, the whole blocks' mixed colours), for ragged ends cut at several
// places of the first and last block, against the plain scan and the model.
TEST(SummaryPyramid, RaggedEndsAreLeftUnscannedOnlyWhereTheirBlockCannotChangeTheSummary) {
    constexpr std::size_t B = SummaryPyramid::BlockSize;
    constexpr std::uint32_t Own = 0x112233;
    constexpr std::uint32_t Other = 0x445566;
    struct Case {
        const char* name;
        double value;        // one point of each ragged end's block
        std::uint32_t color; // that point's colour
        bool middleMixed;    // the whole blocks hold two colours
        bool blockStandsIn;  // what CannotChange must say of the block
    };
    const Case cases[] = {
        {"inside", 50, Own, false, true},
        {"atTheLeast", 0, Own, false, true},
        {"belowTheLeast", -1, Own, false, false},
        {"atTheGreatest", 100, Own, false, true},
        {"aboveTheGreatest", 101, Own, false, false},
        {"otherColour", 50, Other, false, false},
        {"otherColourBesideMixedColours", 50, Other, true, true},
        {"belowBesideMixedColours", -1, Other, true, false},
    };
    for (const Case& c : cases) {
        for (const std::size_t at : {std::size_t{0}, std::size_t{1}, B / 2, B - 1}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(at));
            // Six blocks: the ragged ends lie in the first and the last,
            // the four between hold 0 to 100.
            Series series;
            for (std::size_t i = 0; i < 6 * B; ++i) {
                series.y.push_back(static_cast<double>((i * 37) % 101));
                series.colors.push_back(c.middleMixed && i == 3 * B ? Other : Own);
            }
            for (const std::size_t block : {std::size_t{0}, std::size_t{5}}) {
                series.y[block * B + at] = c.value;
                series.colors[block * B + at] = c.color;
            }
            SummaryPyramid fast;
            fast.Build(series.y, series.colors);
            SummaryPyramid plain;
            plain.UseFastPaths(false);
            plain.Build(series.y, series.colors);
            ASSERT_EQ(SummaryPyramid::CannotChange(fast.At(0, 0), fast.Scan(B, 5 * B)),
                      c.blockStandsIn);
            for (const std::size_t first : {std::size_t{0}, std::size_t{1}, at, B - 1}) {
                for (const std::size_t last : {5 * B + 1, 5 * B + at + 1, 6 * B - 1}) {
                    const RangeSummary found = fast.Summarize(first, last);
                    const RangeSummary scanned = plain.Summarize(first, last);
                    const Expected expected = Model(series, first, last);
                    ASSERT_EQ(found.Min, expected.Min) << first << ".." << last;
                    ASSERT_EQ(found.Max, expected.Max) << first << ".." << last;
                    ASSERT_EQ(found.SameColor, expected.SameColor) << first << ".." << last;
                    ASSERT_EQ(scanned.Min, expected.Min) << first << ".." << last;
                    ASSERT_EQ(scanned.Max, expected.Max) << first << ".." << last;
                    ASSERT_EQ(scanned.SameColor, expected.SameColor) << first << ".." << last;
                    if (expected.SameColor) {
                        ASSERT_EQ(found.Color, expected.Color) << first << ".." << last;
                    }
                }
            }
        }
    }
}

TEST(SummaryPyramid, EmptyRangeIsNeutral) {
    const std::vector<double> y{3, 1, 2};
    SummaryPyramid pyramid;
    pyramid.Build(y);
    EXPECT_EQ(pyramid.MinMax(2, 2), std::make_pair(Infinity, -Infinity));
    EXPECT_EQ(pyramid.MinMax(0, 3), std::make_pair(1.0, 3.0));
    EXPECT_TRUE(pyramid.Summarize(2, 2).SameColor);
    EXPECT_FALSE(pyramid.HasColors());
}

// A step is kept as the least float not below it, so a stretch can only look
// less steady than it is; the extremes stay exact doubles.
TEST(SummaryPyramid, StepsAreRoundedUpToAFloatAndExtremesStayExact) {
    struct Case {
        double from;
        double to;
        double step; // what Step() must say
    };
    const Case cases[] = {
        {0, 0, 0},
        {5, 6, 1},
        {0, 16777217, 16777218},              // 2^24 + 1 lies between two floats
        {INT32_MIN, INT32_MAX, 4294967296.0}, // the widest whole step, 2^32 - 1
        {0, 0.1, static_cast<double>(0.1F)},  // 0.1F lies above 0.1
        {0, 0.7, static_cast<double>(std::nextafter(0.7F, 1.0F))}, // 0.7F lies below 0.7
        {-1e300, 1e300, Infinity},                                 // beyond every float
        {1e15 + 1, 1e15 + 2, 1},                                   // extremes no float could hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        std::vector<double> y(SummaryPyramid::BlockSize, c.from);
        y.back() = c.to;
        SummaryPyramid pyramid;
        pyramid.Build(y);
        ASSERT_EQ(pyramid.Nodes(0), 1U);
        EXPECT_EQ(pyramid.At(0, 0).Step(), c.step);
        EXPECT_EQ(pyramid.At(0, 0).Min(), std::min(c.from, c.to));
        EXPECT_EQ(pyramid.At(0, 0).Max(), std::max(c.from, c.to));
        EXPECT_EQ(pyramid.Scan(1, y.size()).Step(), c.step);
        if (c.from == std::trunc(c.from) && std::abs(c.from) <= INT32_MAX &&
            std::abs(c.to) <= INT32_MAX && c.to == std::trunc(c.to)) {
            std::vector<std::int32_t> whole(y.begin(), y.end());
            pyramid.Build(YView(whole));
            EXPECT_EQ(pyramid.At(0, 0).Step(), c.step) << "whole";
        }
    }
}

TEST(SummaryPyramid, RebuildAndClearForgetTheOldPoints) {
    const Series large = Make(Shape::Walk, 3000, true, 5);
    Series small;
    small.y = {0, 1, 3, 6};
    SummaryPyramid pyramid;
    pyramid.Build(large.y, large.colors);
    pyramid.Build(small.y);
    ExpectMatchesModel(pyramid, small);
    pyramid.Clear();
    EXPECT_EQ(pyramid.Size(), 0U);
    EXPECT_LT(pyramid.MemoryBytes(), 1000U);
    pyramid.Append(large.y, large.colors);
    ExpectMatchesModel(pyramid, large);
}

// Each node of OccupancyLevel has the bit of every part of the grid that
// one of its points lies in, and no other. The grid spans the points of the
// level's first nodes, whether a build or a later append made them; after
// appends beyond that range, the nodes holding points outside it have none.
TEST(SummaryPyramid, OccupancyHasThePartsOfItsPoints) {
    constexpr std::size_t Span = SummaryPyramid::Span(SummaryPyramid::OccupancyLevel);
    struct Case {
        Shape shape;
        bool whole; // y stored as 32-bit integers
    };
    for (const Case shape :
         {Case{Shape::Growing, false}, Case{Shape::Walk, false}, Case{Shape::Extremes, false},
          Case{Shape::Spikes, false}, Case{Shape::Extremes, true}, Case{Shape::Mixed, true}}) {
        const Series series = Make(shape.shape, 5 * Span + 17, false, 4);
        // Built over too few points for a node, or over three nodes.
        for (const std::size_t built : {Span - 1, 3 * Span}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(shape.shape)) +
                         (shape.whole ? " whole, built over " : " built over ") +
                         std::to_string(built));
            Series y{{series.y.begin(), series.y.begin() + static_cast<std::ptrdiff_t>(built)}, {}};
            // The points as the pyramid sees them, kept until the next.
            Stored stored = Store(y, shape.whole);
            SummaryPyramid pyramid;
            pyramid.Build(stored.View());
            // The grid comes with the first nodes, from their points.
            const std::size_t first = 3 * Span;
            y.y.assign(series.y.begin(), series.y.begin() + static_cast<std::ptrdiff_t>(first));
            stored = Store(y, shape.whole);
            pyramid.Append(stored.View());
            const SummaryPyramid::OccupancyGrid grid = pyramid.Grid();
            ASSERT_EQ(grid.Min, *std::min_element(y.y.begin(), y.y.end()));
            ASSERT_EQ(grid.Max, *std::max_element(y.y.begin(), y.y.end()));
            ASSERT_GT(grid.Scale, 0);
            // Then more points, some beyond the range the grid was made for.
            y.y = series.y;
            stored = Store(y, shape.whole);
            pyramid.Append(stored.View());
            ASSERT_EQ(pyramid.Grid().Min, grid.Min);
            ASSERT_EQ(pyramid.Grid().Max, grid.Max);
            for (std::size_t index = 0; index < y.y.size() / Span; ++index) {
                SummaryPyramid::Occupancy expected{};
                bool inside = true;
                for (std::size_t i = index * Span; i < (index + 1) * Span; ++i) {
                    inside = inside && y.y[i] >= grid.Min && y.y[i] <= grid.Max;
                    const double part = std::min((y.y[i] - grid.Min) * grid.Scale,
                                                 SummaryPyramid::OccupancyBins - 1.0);
                    const auto bit = static_cast<std::size_t>(std::max(part, 0.0));
                    expected[bit / 64] |= std::uint64_t{1} << (bit % 64);
                }
                if (!inside) {
                    expected = {};
                }
                EXPECT_EQ(pyramid.OccupancyAt(index), expected) << "node " << index;
            }
        }
    }
}

// 24 bytes a node from 64 points up, 16 more from InnerLevel up and 64 a
// node of OccupancyLevel: 0.9375 bytes a point, below one.
TEST(SummaryPyramid, TakesLessThanAByteAPoint) {
    static_assert(sizeof(SummaryPyramid::Node) <= 24);
    static_assert(sizeof(SummaryPyramid::Occupancy) <= 64);
    const std::size_t n = 1'000'000;
    const Series series = Make(Shape::Walk, n, true, 9);
    const Stored whole = Store(series, true);
    SummaryPyramid pyramid;
    pyramid.Build(whole.View(), ColorView(series.colors));
    EXPECT_LT(static_cast<double>(pyramid.MemoryBytes()), 0.94 * static_cast<double>(n));
    // What it tells counts at least the nodes it holds.
    std::size_t nodes = 0;
    for (std::size_t level = 0; level < pyramid.Levels(); ++level) {
        nodes += pyramid.Nodes(level);
    }
    EXPECT_GE(pyramid.MemoryBytes(), nodes * sizeof(SummaryPyramid::Node));
}

} // namespace
