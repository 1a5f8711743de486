#pragma once

#include "platform/charts/math/AxisRange.h"

#include <functional>

// Where the labelled ticks of one axis go.
struct AxisTicks {
    double First = 0; // data units, value of tick 0
    double Step = 1;  // data units between neighbouring ticks, > 0
    int Count = 0;    // number of ticks; 0 when the axis shows none

    /// First + i * Step. A value within a tiny fraction (1e-9) of Step of
    /// zero is exactly 0, so that a label never reads "-0".
    double At(int i) const;

    friend bool operator==(const AxisTicks&, const AxisTicks&) = default;
};

/// The extent of a value's label along the axis, in pixels: its width on a
/// horizontal axis, its height on a vertical one. `step` is the tick step in
/// data units, for formats that depend on it.
using LabelExtent = std::function<double(double value, double step)>;

/// Nice ticks (steps of 1, 2 or 5 times a power of ten) inside
/// [range.Min, range.Max] for an axis `roomPixels` long, labels centred on
/// their ticks. The smallest such step whose labels keep apart is taken:
/// neighbouring labels are separated by a gap of at least 4 pixels and at
/// least half the larger label's extent. A non-degenerate axis on which two
/// labels fit at its two ends shows at least two ticks (when no nice step
/// gives two, the ticks are the range's two ends). A zero-width range shows
/// one tick at its value. An empty, reversed or non-finite range, or no room,
/// gives Count 0. Steps never shrink below what a double can tell apart at
/// the range's magnitude.
AxisTicks ChooseTicks(AxisRange range, double roomPixels, const LabelExtent& labelExtent);

/// The same with a floor on the step, in data units: no tick step is below
/// `minStep`. Pass the label format's resolution (AxisValueResolution) so
/// that a deep zoom never shows ticks finer than its labels can tell apart.
AxisTicks ChooseTicks(AxisRange range, double roomPixels, const LabelExtent& labelExtent,
                      double minStep);
