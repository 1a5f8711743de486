#pragma once

#include "platform/charts/TLineSeries.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

/// Whether `series` holds exactly the points a click makes of `values`: point
/// i at (i, values[i]), in the blue of a loaded point. On a
/// mismatch the message names the count or the first point that differs.
::testing::AssertionResult HoldsValues(const TLineSeries& series,
                                       const std::vector<std::int32_t>& values);
