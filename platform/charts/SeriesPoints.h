#pragma once

#include "platform/charts/SeriesExtents.h"
#include "platform/charts/WholeValues.h"
#include "platform/charts/density/PointViews.h"
#include "platform/charts/density/SeriesSummaries.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

/// The points of a series in the most compact form that holds them exactly,
/// with everything known of them, as one value: a change that must be undone
/// when it runs out of memory moves the whole aside and back, so that nothing
/// kept with the points can be left behind. Every field is a plain part of
/// the state: a new one is taken aside, put back and cleared with the rest.
struct SeriesPoints {
    // x is stored only from the first point whose x is not its index.
    bool XStored = false;
    std::vector<double> X;
    // y as whole numbers until the first that is not one, then all as doubles.
    bool YWide = false;
    WholeValues YWhole;
    std::vector<double> YDoubles;
    // Adjacent runs differ in colour; the first starts at 0.
    std::vector<ColorRun> ColorRuns;
    // Labels are rare, so the list is only made for the first non-empty one.
    bool Labelled = false;
    std::vector<QString> Labels;
    // Over every point, kept up to date by each change as it goes.
    SeriesExtents Extents;
    bool XAscending = true;
    // Some point has an x or y that is not a finite number.
    bool HasGaps = false;
    // Of y and the colours, for drawing; see UpdateSummaries.
    SeriesSummaries Summaries;

    /// Becomes the points (i, values[i]) for i = 0, 1, 2, ..., all in
    /// `color`, held in the memory of `values`, with their summaries. On
    /// failure (out of memory) the points and `values` are untouched.
    void TakeValues(std::vector<std::int32_t>&& values, std::uint32_t color);

    /// The count of points: the y list in use holds one value per point.
    std::size_t Size() const { return YWide ? YDoubles.size() : YWhole.size(); }
    XView XValues() const { return XStored ? XView(X) : XView::Implicit(Size()); }
    YView YValues() const { return YWide ? YView(YDoubles) : YView(YWhole); }
    ColorView Colors() const { return {ColorRuns, Size()}; }

    /// Whether summaries can serve the drawing of these points: there are
    /// some, the pyramid cannot take NaN, and only searches over ascending x
    /// read it.
    bool Summarized() const { return Size() != 0 && !HasGaps && XAscending; }
    /// Brings the summaries up to date with the points, or drops them where
    /// they cannot serve. Best effort: without the memory for them none are
    /// kept, drawing reads the points, and nothing is tried again until the
    /// points change.
    void UpdateSummaries() noexcept;

    /// No points, as a new series has; the room of the compact form (whole y
    /// at x = index in few colours) stays for what comes next.
    void Clear() noexcept;
};
