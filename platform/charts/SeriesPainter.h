#pragma once

#include <QPalette>

class ChartTransform;
class QPainter;
class TLineSeries;

/// Draws one series through `view`: its line, each segment in its end
/// point's colour, then its markers on top. Only what lies in and near the
/// plot is looked at, so the cost follows the plot's size, not the points'
/// number, for series whose x ascends, through the series' summaries where it
/// keeps them.
void PaintSeries(QPainter& painter, const TLineSeries& series, const ChartTransform& view,
                 const QPalette& palette);

/// Draws the value labels of a series whose Marks are visible, skipping any
/// that would cover the one drawn before it.
void PaintSeriesMarks(QPainter& painter, const TLineSeries& series, const ChartTransform& view,
                      const QPalette& palette);

/// Draws a short stretch of the series' line with one marker on it across
/// `sample` (pixels), as the legend shows it.
void PaintSeriesSample(QPainter& painter, const TLineSeries& series, const QRectF& sample,
                       const QPalette& palette);
