#include "platform/charts/math/AxisRange.h"

#include <algorithm>
#include <cmath>

AxisRange AutoRange(double lo, double hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) {
        return NoDataRange;
    }
    if (lo < hi) {
        return {lo, hi};
    }
    // A flat extent still needs an axis to stand on. One unit either side
    // suits the whole numbers this chart usually shows; the relative part
    // keeps the two ends distinct for values too large for +-1 to register.
    const double half = std::max(1.0, std::abs(lo) * 1e-6);
    return {lo - half, lo + half};
}

AxisRange InterpolateRange(AxisRange from, AxisRange to, int step, int steps) {
    if (steps <= 0 || step >= steps) {
        return to;
    }
    if (step <= 0) {
        return from;
    }
    const double t = static_cast<double>(step) / static_cast<double>(steps);
    return {from.Min + (to.Min - from.Min) * t, from.Max + (to.Max - from.Max) * t};
}

AxisRange InflateRange(AxisRange range, double roomPixels, double marginPixels) {
    const double inner = roomPixels - 2 * marginPixels;
    const double width = range.Max - range.Min;
    if (!(width > 0) || !(inner > 0) || !(marginPixels > 0)) {
        return range;
    }
    const double margin = width * marginPixels / inner;
    return {range.Min - margin, range.Max + margin};
}

AxisRange WidenToAtLeast(AxisRange range, double minWidth) {
    if (!(range.Max - range.Min < minWidth)) {
        return range;
    }
    const double centre = range.Min / 2 + range.Max / 2;
    return {centre - minWidth / 2, centre + minWidth / 2};
}
