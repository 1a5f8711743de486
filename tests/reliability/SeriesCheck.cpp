#include "tests/reliability/SeriesCheck.h"

#include "platform/forms/TColor.h"

#include <cstddef>

namespace {

constexpr std::uint32_t LoadedBlue = 0x00FE2418U;

} // namespace

::testing::AssertionResult HoldsValues(const TLineSeries& series,
                                       const std::vector<std::int32_t>& values) {
    if (series.Count() < 0 || static_cast<std::size_t>(series.Count()) != values.size()) {
        return ::testing::AssertionFailure()
               << "the series holds " << series.Count() << " points, the file gives "
               << values.size();
    }
    for (int i = 0; i < series.Count(); ++i) {
        const auto expected = static_cast<double>(values[static_cast<std::size_t>(i)]);
        if (series.XValue(i) != i || series.YValue(i) != expected ||
            series.ValueColor(i).Value != LoadedBlue || !series.Label(i).isEmpty()) {
            return ::testing::AssertionFailure()
                   << "point " << i << " is (" << series.XValue(i) << ", " << series.YValue(i)
                   << ") colour 0x" << std::hex << series.ValueColor(i).Value << std::dec
                   << ", expected (" << i << ", " << expected << ") in the loaded blue";
        }
    }
    return ::testing::AssertionSuccess();
}
