#include "platform/charts/density/SeriesSummaries.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// Reading never builds: the summaries describe the points only after an
// explicit update, and stop describing them when the points change.
TEST(SeriesSummaries, DescribeThePointsOnlyAsTheLastUpdateSawThem) {
    std::vector<std::int32_t> y(1000);
    for (std::size_t i = 0; i < y.size(); ++i) {
        y[i] = static_cast<std::int32_t>(i % 17);
    }
    const std::vector<ColorRun> runs = {{0, 7}};
    SeriesSummaries summaries;
    EXPECT_EQ(summaries.Steps(YView(y)), nullptr);

    summaries.Update(YView(y), ColorView(runs, y.size()), false);
    const StepPyramid* steps = summaries.Steps(YView(y));
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->Size(), y.size());
    EXPECT_EQ(summaries.MinMax(YView(y)), nullptr);

    y.reserve(4000); // moves the points, as growing storage does
    for (int i = 0; i < 2000; ++i) {
        y.push_back(100 - i);
    }
    EXPECT_EQ(summaries.Steps(YView(y)), nullptr);
    summaries.Update(YView(y), ColorView(runs, y.size()), true);
    const MinMaxPyramid* minMax = summaries.MinMax(YView(y));
    steps = summaries.Steps(YView(y));
    ASSERT_NE(minMax, nullptr);
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(minMax->MinMax(0, y.size()), (std::pair<double, double>{-1899, 100}));
    EXPECT_EQ(steps->Scan(999, 1001).Step, 100 - (999 % 17));

    summaries.Invalidate();
    EXPECT_EQ(summaries.Steps(YView(y)), nullptr);
    EXPECT_EQ(summaries.MinMax(YView(y)), nullptr);
    y[0] = -5000; // a change in place, which only a rebuild can see
    summaries.Update(YView(y), ColorView(runs, y.size()), true);
    minMax = summaries.MinMax(YView(y));
    ASSERT_NE(minMax, nullptr);
    EXPECT_EQ(minMax->MinMax(0, 64).first, -5000);
}

} // namespace
