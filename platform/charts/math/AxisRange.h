#pragma once

// The visible stretch of one axis, in data units. Auto-scaling, zoom,
// scroll and the zoom animation all produce one of these; drawing only reads it.
struct AxisRange {
    double Min = 0; // data units, lowest value on the axis
    double Max = 0; // data units, highest value on the axis; Min <= Max

    friend bool operator==(AxisRange, AxisRange) = default;
};

/// The range shown when the axis has nothing to scale to: [0, 1].
inline constexpr AxisRange NoDataRange{0, 1};

/// The automatic range for data whose values lie in [lo, hi]. A real extent
/// is returned as it is. A zero-width extent (one point, or all values equal)
/// becomes [v - h, v + h] with h = max(1, |v| * 1e-6), so the value sits in
/// the middle of a non-empty axis. No data, signalled by lo > hi (as an
/// empty scan leaves +inf, -inf), a NaN or an infinite bound, gives
/// NoDataRange.
AxisRange AutoRange(double lo, double hi);

/// Frame `step` of `steps` of an animated change from `from` to `to`: a
/// straight-line blend of both ends. step <= 0 gives `from`; step >= steps
/// (and any steps <= 0) gives `to` exactly, bit for bit.
AxisRange InterpolateRange(AxisRange from, AxisRange to, int step, int steps);

/// `range` grown at both ends so that, on an axis `roomPixels` long, the
/// old ends sit `marginPixels` inside the new ones; a marker drawn at an
/// extreme point then stays inside the plot. A zero-width range, or an axis
/// with no room beyond the two margins, is returned unchanged.
AxisRange InflateRange(AxisRange range, double roomPixels, double marginPixels);

/// `range` if it is at least `minWidth` wide, otherwise a range of exactly
/// that width around the same centre; used to stop zooming in beyond the
/// point where axis labels can no longer tell values apart.
AxisRange WidenToAtLeast(AxisRange range, double minWidth);
