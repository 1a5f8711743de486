#include "platform/charts/math/AxisTicks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double MinLabelGapPixels = 4;
constexpr double LabelGapFraction = 0.5; // of the larger neighbour's extent
// A tick this close to a whole multiple of the step, in steps, is on it:
// Min / step carries the rounding of both operands.
constexpr double StepTolerance = 1e-9;
// Below this many ulps of the range's magnitude a step no longer gives
// ticks that a double keeps apart as First + i * Step.
constexpr double MinStepUlps = 64;

// 10^exponent as the double nearest the decimal; dividing keeps negative
// powers correctly rounded, where multiplying by 0.1 would drift.
double PowerOfTen(int exponent) {
    double power = 1;
    for (int i = 0; i < std::abs(exponent); ++i) {
        power *= 10;
    }
    return exponent >= 0 ? power : 1 / power;
}

// One member of the 1-2-5 ladder: mantissa * 10^exponent.
struct NiceStep {
    int Mantissa = 1; // 1, 2 or 5
    int Exponent = 0;

    double Value() const {
        return Exponent >= 0 ? Mantissa * PowerOfTen(Exponent) : Mantissa / PowerOfTen(-Exponent);
    }
    NiceStep Next() const {
        switch (Mantissa) {
        case 1:
            return {2, Exponent};
        case 2:
            return {5, Exponent};
        default:
            return {1, Exponent + 1};
        }
    }
};

// The smallest ladder step that is not below `atLeast` (> 0).
NiceStep NiceStepAtLeast(double atLeast) {
    NiceStep step{1, static_cast<int>(std::floor(std::log10(atLeast)))};
    // log10 may land one decade off near exact powers; settle it by value.
    while (step.Value() > atLeast) {
        step = {1, step.Exponent - 1};
    }
    while (step.Value() < atLeast * (1 - StepTolerance)) {
        step = step.Next();
    }
    return step;
}

// Every multiple of `step` inside the range, at most `limit` of them.
AxisTicks MultiplesInside(AxisRange range, double step, double limit) {
    const double first = std::ceil(range.Min / step - StepTolerance) * step;
    const double count = std::floor((range.Max - first) / step + StepTolerance) + 1;
    AxisTicks ticks{first, step, 0};
    ticks.Count = static_cast<int>(std::clamp(count, 0.0, limit));
    return ticks;
}

double Gap(double a, double b) {
    return std::max(MinLabelGapPixels, LabelGapFraction * std::max(a, b));
}

// Whether labels of extents a and b, centred `distance` pixels apart, keep apart.
bool KeepApart(double a, double b, double distance) {
    return distance >= (a + b) / 2 + Gap(a, b);
}

bool LabelsKeepApart(const AxisTicks& ticks, double pixelsPerUnit, const LabelExtent& labelExtent) {
    const double distance = ticks.Step * pixelsPerUnit;
    double previous = labelExtent(ticks.At(0), ticks.Step);
    for (int i = 1; i < ticks.Count; ++i) {
        const double current = labelExtent(ticks.At(i), ticks.Step);
        if (!KeepApart(previous, current, distance)) {
            return false;
        }
        previous = current;
    }
    return true;
}

} // namespace

double AxisTicks::At(int i) const {
    const double value = First + i * Step;
    return std::abs(value) < Step * StepTolerance ? 0.0 : value;
}

AxisTicks ChooseTicks(AxisRange range, double roomPixels, const LabelExtent& labelExtent) {
    return ChooseTicks(range, roomPixels, labelExtent, 0);
}

AxisTicks ChooseTicks(AxisRange range, double roomPixels, const LabelExtent& labelExtent,
                      double minStep) {
    const double width = range.Max - range.Min;
    if (!std::isfinite(width) || !(width >= 0) || !(roomPixels > 0)) {
        return {};
    }
    if (width == 0) {
        return {range.Min, 1, 1};
    }
    const double pixelsPerUnit = roomPixels / width;
    const double magnitude = std::max(std::abs(range.Min), std::abs(range.Max));
    const double precisionFloor = magnitude * MinStepUlps * std::numeric_limits<double>::epsilon();

    // Start where the smaller end label, with its gap, would just fit; wider
    // labels in between push the step further up the ladder below.
    const double endMin = labelExtent(range.Min, width);
    const double endMax = labelExtent(range.Max, width);
    const double smaller = std::min(endMin, endMax);
    const double startPixels = smaller + Gap(smaller, smaller);
    const double start = std::max(
        {startPixels / pixelsPerUnit, minStep, precisionFloor, std::numeric_limits<double>::min()});
    // No pair of labels fits closer than the minimum gap, which bounds how
    // many ticks any step can give; this keeps a broken measure from asking
    // for millions of labels.
    const double limit = std::floor(roomPixels / MinLabelGapPixels) + 2;

    for (NiceStep step = NiceStepAtLeast(start);; step = step.Next()) {
        const AxisTicks ticks = MultiplesInside(range, step.Value(), limit);
        if (ticks.Count < 2) {
            break; // larger steps only give fewer
        }
        if (LabelsKeepApart(ticks, pixelsPerUnit, labelExtent)) {
            return ticks;
        }
    }

    if (KeepApart(endMin, endMax, roomPixels)) {
        return {range.Min, width, 2};
    }
    // Room for one label only: the middle of the axis reads best.
    const double middle = range.Min + width / 2;
    if (labelExtent(middle, width) <= roomPixels) {
        return {middle, width, 1};
    }
    return {};
}
