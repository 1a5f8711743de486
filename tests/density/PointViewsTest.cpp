/*
 * Checks that compact and plain storage of the same points give the same answers. Make fills both
 * forms from one random stream; the test then compares them element by element, through a pyramid
 * built on each, and through VisibleIndexRange. Neither form is held to a separate truth:
 * agreement between the two is what is tested.
 */
#include "platform/charts/density/PointViews.h"

#include "platform/charts/density/LineDecimation.h"
#include "platform/charts/density/SummaryPyramid.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// The same points twice: in the compact forms a load leaves (whole y, colour
// runs, x the index) and in the plain ones (doubles, a colour per point).
struct TwoForms {
    std::vector<std::int32_t> whole;
    std::vector<double> wide;
    std::vector<ColorRun> runs;
    std::vector<std::uint32_t> perPoint;
    std::vector<double> x;
};

// Doubles hold each int32 exactly, so the two forms can be compared without a tolerance. Values
// span the full int32 range, so neighbours can differ by up to 4294967295, more than an int32
// holds.
TwoForms Make(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> value(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int> runLength(1, 400);
    TwoForms forms;
    std::uint32_t color = 0x00FE2418;
    int left = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (left-- == 0) {
            color ^= 0x00010101;
            // A run stores only its start and colour; it lasts until the next run starts. The
            // first one starts at index 0, so no point is left without a colour.
            forms.runs.push_back({i, color});
            left = runLength(random);
        }
        const std::int32_t y = value(random);
        forms.whole.push_back(y);
        forms.wide.push_back(y);
        forms.perPoint.push_back(color);
        forms.x.push_back(static_cast<double>(i));
    }
    return forms;
}

TEST(PointViews, CompactFormsReadAndSummariseLikeThePlainOnes) {
    for (const std::size_t n : {std::size_t{1}, std::size_t{64}, std::size_t{5000}}) {
        SCOPED_TRACE(n);
        const TwoForms forms = Make(n, static_cast<unsigned>(n));
        const YView whole(forms.whole);
        // The point count is passed along because the last run does not tell where it ends.
        const ColorView runs(forms.runs, n);
        const XView implicit = XView::Implicit(n);
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_EQ(whole[i], forms.wide[i]) << i;
            ASSERT_EQ(runs[i], forms.perPoint[i]) << i;
            ASSERT_EQ(implicit[i], forms.x[i]) << i;
        }

        SummaryPyramid compact;
        compact.Build(whole, runs);
        SummaryPyramid plain;
        plain.Build(forms.wide, forms.perPoint);
        std::mt19937 random(7);
        // Drawing up to n inclusive lets last be one past the final point, and equal draws give
        // empty ranges, which Summarize must also agree on.
        std::uniform_int_distribution<std::size_t> index(0, n);
        for (int k = 0; k < 2000; ++k) {
            const std::size_t one = index(random);
            const std::size_t other = index(random);
            const std::size_t first = std::min(one, other);
            const std::size_t last = std::max(one, other);
            const RangeSummary a = compact.Summarize(first, last);
            const RangeSummary b = plain.Summarize(first, last);
            ASSERT_EQ(a.Min, b.Min);
            ASSERT_EQ(a.Max, b.Max);
            ASSERT_EQ(a.SameColor, b.SameColor) << first << ".." << last;
            // Scan is compared on non-empty ranges only.
            if (first < last) {
                const SummaryPyramid::Node c = compact.Scan(first, last);
                const SummaryPyramid::Node d = plain.Scan(first, last);
                ASSERT_EQ(c.Min(), d.Min());
                ASSERT_EQ(c.Max(), d.Max());
                ASSERT_EQ(c.Step(), d.Step()) << first << ".." << last;
                ASSERT_EQ(c.SameColor(), d.SameColor()) << first << ".." << last;
            }
            // The bounds fall between whole x values, so no point lies on an edge: first 3 and
            // last 7 give 2.5 to 7.25. With first 0 or last n they reach past the data.
            const double from = static_cast<double>(first) - 0.5;
            const double to = static_cast<double>(last) + 0.25;
            ASSERT_EQ(VisibleIndexRange(implicit, from, to), VisibleIndexRange(forms.x, from, to));
        }
    }
}

} // namespace
