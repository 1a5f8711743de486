#include "platform/charts/SeriesPoints.h"

#include <algorithm>
#include <tuple>
#include <type_traits>
#include <utility>

// Taking the points aside and putting them back must not fail halfway.
static_assert(std::is_nothrow_move_constructible_v<SeriesPoints>);
static_assert(std::is_nothrow_move_assignable_v<SeriesPoints>);

void SeriesPoints::TakeValues(std::vector<std::int32_t>&& values, std::uint32_t color) {
    SeriesPoints points;
    const std::size_t count = values.size();
    if (count != 0) {
        // The one run's room first: nothing after it allocates but the
        // summaries, which may do without.
        points.ColorRuns.reserve(1);
        points.ColorRuns.push_back({0, color});
        points.YWhole = WholeValues(std::move(values));
    }
    // The old points go before the summaries are built, which then take the
    // memory they gave back.
    *this = std::move(points);
    UpdateSummaries();
    if (count == 0) {
        return;
    }
    // The summaries know the extremes without another pass over millions of
    // values; without them, one pass over plain integers, which the
    // compiler turns into vector code.
    double low = 0;
    double high = 0;
    if (const SummaryPyramid* pyramid = Summaries.Pyramid(YValues()); pyramid != nullptr) {
        std::tie(low, high) = pyramid->MinMax(0, count);
    } else {
        std::int32_t least = YWhole[0];
        std::int32_t greatest = least;
        for (const std::int32_t y : YWhole) {
            least = std::min(least, y);
            greatest = std::max(greatest, y);
        }
        low = least;
        high = greatest;
    }
    Extents = {true, 0, static_cast<double>(count - 1), low, high};
}

void SeriesPoints::UpdateSummaries() noexcept {
    if (!Summarized()) {
        Summaries.Clear();
        return;
    }
    Summaries.Update(YValues(), Colors());
}

void SeriesPoints::Clear() noexcept {
    WholeValues room = std::move(YWhole);
    room.clear();
    std::vector<ColorRun> runs = std::move(ColorRuns);
    runs.clear();
    // Fresh vectors, not clear(), which would keep the old ones' memory.
    *this = SeriesPoints();
    YWhole = std::move(room);
    ColorRuns = std::move(runs);
}
