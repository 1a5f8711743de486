#pragma once

#include <QRect>
#include <optional>

class QPainter;
class TChart;
struct ChartLayout;

/// Draws the whole chart as `layout` places it: panel with border and
/// bevels, title, back wall, grid, axes with ticks and labels, the series,
/// their marks, the legend, and the zoom rectangle while one is dragged.
/// Returns false when a series found no memory for its picture and was left
/// out of this paint; anything else that fails leaves as its exception.
bool PaintChart(QPainter& painter, const TChart& chart, const ChartLayout& layout,
                const std::optional<QRect>& rubberBand);
