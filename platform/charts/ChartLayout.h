#pragma once

#include "platform/charts/math/AxisRange.h"
#include "platform/charts/math/AxisTicks.h"

#include <QRect>
#include <QRectF>
#include <QString>
#include <optional>

class TChart;
class TChartAxis;

inline constexpr int AxisTickLength = 4; // pixels a tick mark stands outside the wall
inline constexpr int AxisLabelGap = 2;   // pixels between a tick mark and its label

// Where each part of a chart goes in one paint, in logical widget pixels, and
// what the axes show. Made afresh for every paint and every mouse gesture, so
// that drawing and the mouse always agree on the mapping.
struct ChartLayout {
    QRectF Title;  // the title's lines; empty without a title
    QRectF Legend; // the legend box; empty without a legend
    QRect Wall;    // the back wall's frame: its outermost pixel rows and columns
    QRectF Plot;   // the data area for the transform: the centres of Wall's frame pixels
    int Depth = 0; // offset of the back wall behind the front plane, in pixels; 0 when flat
    AxisRange X{}; // shown by the bottom axis, in data units
    AxisRange Y{}; // shown by the left axis, in data units
    AxisTicks XTicks{};
    AxisTicks YTicks{};
    bool XDateTime = false; // the bottom axis labels dates
    bool YDateTime = false; // the left axis labels dates
};

/// The layout of `chart` at its current size. With `automaticAxes` both axes
/// are fitted to the points whatever their Automatic flags say, which is where
/// undoing a zoom goes back to. A given `wall` is used as it is instead of
/// the one the labels would leave room for, so that the plot holds still
/// under the mouse while it scrolls.
ChartLayout ComputeChartLayout(const TChart& chart, bool automaticAxes = false,
                               const std::optional<QRect>& wall = std::nullopt);

/// The label of an axis tick at `value`, `step` apart from the next one: a
/// number in the axis' AxisValuesFormat with the desktop's separators, or a
/// date (and time, when the ticks are less than a day apart).
QString AxisLabel(double value, double step, const TChartAxis& axis, bool dateTime);

/// Width in pixels of the border and both bevels around the chart's content.
int FrameWidth(const TChart& chart);
