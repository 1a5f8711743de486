#include "platform/charts/SeriesPoints.h"

#include <algorithm>
#include <type_traits>
#include <utility>

// Taking the points aside and putting them back must not fail halfway.
static_assert(std::is_nothrow_move_constructible_v<SeriesPoints>);
static_assert(std::is_nothrow_move_assignable_v<SeriesPoints>);

SeriesPoints SeriesPoints::OfValues(std::vector<std::int32_t>&& values, std::uint32_t color) {
    SeriesPoints points;
    const std::size_t count = values.size();
    if (count == 0) {
        return points;
    }
    // The one run's room first: nothing after it allocates.
    points.ColorRuns.reserve(1);
    points.ColorRuns.push_back({0, color});
    points.YWhole = WholeValues(std::move(values));
    // One pass over plain integers, which the compiler turns into vector code.
    std::int32_t low = points.YWhole[0];
    std::int32_t high = low;
    for (const std::int32_t y : points.YWhole) {
        low = std::min(low, y);
        high = std::max(high, y);
    }
    points.Extents = {true, 0, static_cast<double>(count - 1), static_cast<double>(low),
                      static_cast<double>(high)};
    return points;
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
