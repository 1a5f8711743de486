#pragma once

#include "platform/charts/density/MinMaxPyramid.h"
#include "platform/charts/density/PointViews.h"
#include "platform/charts/density/StepPyramid.h"

/// The summaries that drawing reads over a series' y (and colours), kept
/// beside its points and brought up to date only by an explicit Update:
/// reading them never builds anything. After appends an update takes in
/// the new points; after any other change (Invalidate) it rebuilds.
class SeriesSummaries {
public:
    /// The points changed other than by appends at the end.
    void Invalidate() {
        steps_.Stale = true;
        minMax_.Stale = true;
    }
    /// Forgets every summary and its memory.
    void Clear() {
        stepPyramid_.Clear();
        minMaxPyramid_.Clear();
        Invalidate();
    }

    /// Brings the step summary, and with `minMax` the min/max summary too, up
    /// to date with `y` and `colors` (one per point of y, no NaN in y).
    void Update(const YView& y, const ColorView& colors, bool minMax);

    /// The summaries as the last Update left them, or null when they do not
    /// describe `y` as it is now.
    const StepPyramid* Steps(const YView& y) const {
        return steps_.Current(y, stepPyramid_.Size()) ? &stepPyramid_ : nullptr;
    }
    const MinMaxPyramid* MinMax(const YView& y) const {
        return minMax_.Current(y, minMaxPyramid_.Size()) ? &minMaxPyramid_ : nullptr;
    }

private:
    struct State {
        bool Stale = true;
        const void* Y = nullptr; // where y was at the last update
        bool Current(const YView& y, std::size_t size) const {
            return !Stale && size == y.size() && Y == y.Address();
        }
    };
    StepPyramid stepPyramid_;
    MinMaxPyramid minMaxPyramid_;
    State steps_;
    State minMax_;
};
