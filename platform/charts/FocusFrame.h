#pragma once

class QPainter;
class TChart;

/// Draws a focus frame, in the colour the style marks focus with, just inside the chart's bevels
/// when the chart has the keyboard focus, and nothing otherwise. Unlike the frame of Qt's own
/// widgets it shows however the focus came, since the chart is first in the keyboard order and
/// holds the focus from start-up: without a mark, Space and Return there seem to do nothing.
void PaintFocusFrame(QPainter& painter, const TChart& chart);
