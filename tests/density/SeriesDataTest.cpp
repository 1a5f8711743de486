#include "platform/charts/density/SeriesData.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A pyramid serves the points only when it indexes them all, as they are
// ordered, with their colours where they have their own: any other would
// tell the painters of points it does not hold.
TEST(SeriesData, APyramidServesOnlyThePointsItIndexes) {
    const std::vector<std::int32_t> y = {5, 7, 6, 9};
    const std::vector<std::int32_t> longer = {5, 7, 6, 9, 1};
    const std::vector<std::uint32_t> colors = {1, 1, 2, 2};
    SummaryPyramid plain;
    plain.Build(YView(y));
    SummaryPyramid coloured;
    coloured.Build(YView(y), ColorView(colors));
    const struct {
        const char* name;
        YView y;
        ColorView colors;
        const SummaryPyramid* pyramid;
        bool ordered;
        bool served;
    } cases[] = {
        {"plain", YView(y), {}, &plain, true, true},
        {"coloured", YView(y), ColorView(colors), &coloured, true, true},
        {"colouredPointsPlainPyramid", YView(y), ColorView(colors), &plain, true, false},
        {"plainPointsColouredPyramid", YView(y), {}, &coloured, true, true},
        {"morePointsThanIndexed", YView(longer), {}, &plain, true, false},
        {"unordered", YView(y), {}, &plain, false, false},
        {"none", YView(y), {}, nullptr, true, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const SeriesData data{
            XView::Implicit(row.y.size()), row.y, row.colors, 0, row.pyramid, row.ordered};
        EXPECT_EQ(data.ServingPyramid(), row.served ? row.pyramid : nullptr);
    }
}

} // namespace
