#pragma once

#include "platform/charts/density/PointViews.h"
#include "platform/charts/density/SummaryPyramid.h"

#include <cstddef>

/// The summary that drawing reads over a series' y and colours, kept beside
/// its points and brought up to date only by an explicit Update: reading it
/// never builds anything. After appends an update takes in the new points;
/// after any other change (Invalidate) it rebuilds.
class SeriesSummaries {
public:
    /// The points changed other than by appends at the end.
    void Invalidate() {
        stale_ = true;
        failed_ = false;
    }
    /// Forgets the summary and its memory.
    void Clear() {
        pyramid_.Clear();
        Invalidate();
    }

    /// Brings the summary up to date with `y` and `colors` (one per point of
    /// y, no NaN in y). Without the memory for it, leaves none, which
    /// Pyramid then says, and tries again only once the points have changed
    /// (Invalidate, or other storage or count): a repaint that calls this
    /// costs no second failed attempt.
    void Update(const YView& y, const ColorView& colors) noexcept;

    /// The summary as the last Update left it, or null when it does not
    /// describe `y` as it is now.
    const SummaryPyramid* Pyramid(const YView& y) const { return Current(y) ? &pyramid_ : nullptr; }

private:
    void Failed(const YView& y);
    bool Current(const YView& y) const {
        return !stale_ && pyramid_.Size() == y.size() && y_ == y.Address();
    }

    SummaryPyramid pyramid_;
    bool stale_ = true;
    const void* y_ = nullptr; // where y was at the last update
    // The last update ran out of memory over the y_ and size_ it saw.
    bool failed_ = false;
    std::size_t size_ = 0;
};
