#pragma once

#include <QRect>
#include <optional>

class QPainter;
class TChart;
struct ChartLayout;

/// Draws the whole chart as `layout` places it: panel with border and
/// bevels, title, back wall, grid, axes with ticks and labels, the series,
/// their marks, the legend, and the zoom rectangle while one is dragged.
/// What finds no memory on the way leaves as std::bad_alloc: a chart with
/// axes but without its line would look like one without points.
void PaintChart(QPainter& painter, const TChart& chart, const ChartLayout& layout,
                const std::optional<QRect>& rubberBand);
