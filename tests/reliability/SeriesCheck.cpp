/*
 * Compares a chart series with the values it should show, first the array sizes and then point by
 * point, and reports the first difference as a gtest result.
 */
#include "tests/reliability/SeriesCheck.h"

#include "platform/charts/density/LineDecimation.h"
#include "ui/Unit1.h"

#include <cstddef>

::testing::AssertionResult HoldsValues(const TLineSeries& series,
                                       const std::vector<std::int32_t>& values) {
    // Read through the drawing's view of the arrays: a soak compares a million
    // points after every click, and the checked accessors would dominate it.
    const SeriesData data = series.Data();
    // The sizes are settled first because the loop below indexes X, Y and Colors by the positions
    // in values.
    if (data.X.size() != values.size() || data.Y.size() != values.size()) {
        return ::testing::AssertionFailure() << "the series holds " << data.X.size()
                                             << " points, the file gives " << values.size();
    }
    // With no values the colour count is not looked at.
    if (!values.empty() && data.Colors.size() != values.size()) {
        return ::testing::AssertionFailure() << "the points carry no colours of their own";
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto expected = static_cast<double>(values[i]);
        // Exact comparison of doubles is sound here, since a double holds every 32-bit integer
        // without rounding.
        if (data.X[i] != static_cast<double>(i) || data.Y[i] != expected ||
            data.Colors[i] != LoadedPointColor.Value) {
            return ::testing::AssertionFailure()
                   << "point " << i << " is (" << data.X[i] << ", " << data.Y[i] << ") colour 0x"
                   << std::hex << data.Colors[i] << std::dec << ", expected (" << i << ", "
                   << expected << ") in the loaded blue";
        }
    }
    return ::testing::AssertionSuccess();
}
