#include "platform/charts/density/SeriesSummaries.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// Reading never builds: the summary describes the points only after an
// explicit update, and stops describing them when the points change.
TEST(SeriesSummaries, DescribeThePointsOnlyAsTheLastUpdateSawThem) {
    std::vector<std::int32_t> y(1000);
    for (std::size_t i = 0; i < y.size(); ++i) {
        y[i] = static_cast<std::int32_t>(i % 17);
    }
    const std::vector<ColorRun> runs = {{0, 7}};
    SeriesSummaries summaries;
    EXPECT_EQ(summaries.Pyramid(YView(y)), nullptr);

    summaries.Update(YView(y), ColorView(runs, y.size()));
    const SummaryPyramid* pyramid = summaries.Pyramid(YView(y));
    ASSERT_NE(pyramid, nullptr);
    EXPECT_EQ(pyramid->Size(), y.size());

    y.reserve(4000); // moves the points, as growing storage does
    for (int i = 0; i < 2000; ++i) {
        y.push_back(100 - i);
    }
    EXPECT_EQ(summaries.Pyramid(YView(y)), nullptr);
    summaries.Update(YView(y), ColorView(runs, y.size()));
    pyramid = summaries.Pyramid(YView(y));
    ASSERT_NE(pyramid, nullptr);
    EXPECT_EQ(pyramid->MinMax(0, y.size()), (std::pair<double, double>{-1899, 100}));
    EXPECT_EQ(pyramid->Scan(999, 1001).Step(), 100 - (999 % 17));
    EXPECT_EQ(pyramid->Summarize(0, y.size()).Color, 7U);

    summaries.Invalidate();
    EXPECT_EQ(summaries.Pyramid(YView(y)), nullptr);
    y[0] = -5000; // a change in place, which only a rebuild can see
    summaries.Update(YView(y), ColorView(runs, y.size()));
    pyramid = summaries.Pyramid(YView(y));
    ASSERT_NE(pyramid, nullptr);
    EXPECT_EQ(pyramid->MinMax(0, 64).first, -5000);
    EXPECT_EQ(pyramid->At(0, 0).Min(), -5000);

    summaries.Clear();
    EXPECT_EQ(summaries.Pyramid(YView(y)), nullptr);
}

} // namespace
