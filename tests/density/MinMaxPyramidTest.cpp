/*
 * Holds the pyramid's range summaries to a linear scan over the same points. RandomSeries makes
 * the values and colours, Build or Append hands them to the pyramid, and ExpectMatchesBruteForce
 * compares one half-open range at a time. Further tests pin down the empty range, growth by
 * appending, and the memory held before and after Clear. The generators have fixed seeds, so a
 * failing range comes back when the same build runs again.
 */
#include "platform/charts/density/MinMaxPyramid.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {

struct Series {
    std::vector<double> y;
    std::vector<std::uint32_t> colors;
};

// Random values; colours in runs of random length, so that ranges both
// inside one run and across a change are common.
Series RandomSeries(std::size_t n, std::mt19937_64& random) {
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    std::uniform_int_distribution<int> runLength(1, 300);
    Series series;
    std::uint32_t color = 0x00FE2418;
    int left = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The count starts at 0, so the first point already begins a run. A drawn length of 1
        // gives a run of two points, since the count is tested before it drops.
        if (left-- == 0) {
            // The xor flips between two colours, so a range over two changes begins and ends in
            // the same colour without being of one colour.
            color ^= 0x00010101;
            left = runLength(random);
        }
        series.y.push_back(value(random));
        series.colors.push_back(color);
    }
    return series;
}

// Needs first < last, because the scan's iterators are dereferenced. Exact equality is right for
// doubles here: an extreme is one of the stored values, not a computed one. A failed assertion
// leaves only this helper, and the caller's loop goes on.
void ExpectMatchesBruteForce(const MinMaxPyramid& pyramid, const Series& series, std::size_t first,
                             std::size_t last) {
    const auto y = series.y.begin();
    const auto c = series.colors.begin();
    const RangeSummary summary = pyramid.Summarize(first, last);
    const auto [lo, hi] = std::minmax_element(y + static_cast<std::ptrdiff_t>(first),
                                              y + static_cast<std::ptrdiff_t>(last));
    ASSERT_EQ(summary.Min, *lo) << first << ".." << last;
    ASSERT_EQ(summary.Max, *hi) << first << ".." << last;
    const bool same =
        std::all_of(c + static_cast<std::ptrdiff_t>(first), c + static_cast<std::ptrdiff_t>(last),
                    [&](std::uint32_t color) { return color == series.colors[first]; });
    ASSERT_EQ(summary.SameColor, same) << first << ".." << last;
    if (same) {
        ASSERT_EQ(summary.Color, series.colors[first]);
    }
}

TEST(MinMaxPyramid, AgreesWithBruteForceOnRandomRanges) {
    std::mt19937_64 random(11);
    const std::size_t B = MinMaxPyramid::BlockSize;
    for (const std::size_t n : {std::size_t{1}, B - 1, B, B + 1, 5 * B + 3, std::size_t{20011}}) {
        SCOPED_TRACE(n);
        const Series series = RandomSeries(n, random);
        MinMaxPyramid pyramid;
        pyramid.Build(series.y, series.colors);
        // Small sizes try each non-empty range, which covers every alignment of both ends to the
        // blocks; 20011 points would make some 200 million ranges, so those are sampled.
        if (n <= 5 * B + 3) {
            for (std::size_t first = 0; first < n; ++first) {
                for (std::size_t last = first + 1; last <= n; ++last) {
                    ExpectMatchesBruteForce(pyramid, series, first, last);
                }
            }
        } else {
            std::uniform_int_distribution<std::size_t> index(0, n);
            for (int i = 0; i < 20000; ++i) {
                const std::size_t a = index(random);
                const std::size_t b = index(random);
                // std::minmax returns references, which stay valid because a and b are named
                // variables.
                const auto [first, last] = std::minmax(a, b);
                if (first < last) {
                    ExpectMatchesBruteForce(pyramid, series, first, last);
                }
            }
        }
    }
}

TEST(MinMaxPyramid, EmptyRangeIsNeutral) {
    const std::vector<double> y{3, 1, 2};
    MinMaxPyramid pyramid;
    pyramid.Build(y);
    // Infinities the wrong way round are what min and max start from, so merging an empty range
    // changes nothing.
    EXPECT_EQ(pyramid.MinMax(2, 2), std::make_pair(std::numeric_limits<double>::infinity(),
                                                   -std::numeric_limits<double>::infinity()));
    EXPECT_EQ(pyramid.MinMax(0, 3), std::make_pair(1.0, 3.0));
    EXPECT_FALSE(pyramid.HasColors());
}

TEST(MinMaxPyramid, AppendsAfterTheArraysMoveMatchABuild) {
    // The arrays reallocate as they grow; the pyramid must follow them
    // (AddressSanitizer catches a stale view).
    std::mt19937_64 random(5);
    const Series whole = RandomSeries(10000, random);
    Series growing;
    MinMaxPyramid appended;
    appended.Build(growing.y, growing.colors);
    std::uniform_int_distribution<std::size_t> chunk(0, 700);
    while (growing.y.size() < whole.y.size()) {
        const std::size_t end = std::min(whole.y.size(), growing.y.size() + chunk(random));
        for (std::size_t i = growing.y.size(); i < end; ++i) {
            growing.y.push_back(whole.y[i]);
            growing.colors.push_back(whole.colors[i]);
        }
        // Dropping spare capacity makes it likely that the next push_back moves the array.
        growing.y.shrink_to_fit();
        // Append is given the whole arrays, old points included, not just the new chunk.
        appended.Append(growing.y, growing.colors);
        ASSERT_EQ(appended.Size(), growing.y.size());
        ExpectMatchesBruteForce(appended, growing, 0, growing.y.size());
        ExpectMatchesBruteForce(appended, growing, growing.y.size() / 3, growing.y.size());
    }
    std::uniform_int_distribution<std::size_t> index(0, whole.y.size() - 1);
    for (int i = 0; i < 5000; ++i) {
        const std::size_t a = index(random);
        const std::size_t b = index(random);
        // The added 1 keeps the range non-empty even when both draws agree.
        ExpectMatchesBruteForce(appended, whole, std::min(a, b), std::max(a, b) + 1);
    }
}

TEST(MinMaxPyramid, StaysSmallBesideThePoints) {
    // The series holds 20 bytes a point (x, y, colour).
    const std::size_t n = 1'000'000;
    const std::vector<double> y(n, 1.0);
    const std::vector<std::uint32_t> colors(n, 7);
    MinMaxPyramid pyramid;
    pyramid.Build(y, colors);
    EXPECT_LT(pyramid.MemoryBytes(), n); // under one byte a point
    pyramid.Clear();
    EXPECT_EQ(pyramid.Size(), 0U);
    // Clear must bring the reported memory down too, not just the size.
    EXPECT_LT(pyramid.MemoryBytes(), 1000U);
}

} // namespace
