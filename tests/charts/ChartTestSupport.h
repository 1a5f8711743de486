#pragma once

#include "platform/charts/TChart.h"
#include "platform/charts/TLineSeries.h"
#include "ui/Unit1.h"

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QWidget>
#include <initializer_list>

// The main window as its stored description builds it, for the tests of its
// chart: Chart1 with its place, size, settings and six series in their order.
// LoadedPointColor (ui/Unit1.h) is the colour its click gives the points.
struct Chart1Window {
    Chart1Window();

    TForm1 Window;
    TChart* Chart;        // the window's Chart1
    TLineSeries* Series1; // Chart1's first series, the one a click loads
};

/// Replaces the points of `series` by (i, values[i]), each in the loaded
/// points' colour, as a click on the main window's button does.
void Load(TLineSeries& series, std::initializer_list<double> values);

/// The widget as it paints now, in device pixels.
QImage Grab(QWidget& widget);

/// The colour of the pixel holding the logical position `point`.
QColor PixelAt(const QImage& image, QPointF point);

/// Number of pixels of exactly `color`.
int CountPixels(const QImage& image, const QColor& color);

/// Sends one mouse event as the window system would, with `buttons` held.
void SendMouse(QWidget& widget, QEvent::Type type, QPoint position, Qt::MouseButton button,
               Qt::MouseButtons buttons);

/// Presses `button` at `from`, moves in a few steps to `to` with it held, and
/// releases it there.
void Drag(QWidget& widget, Qt::MouseButton button, QPoint from, QPoint to);

/// Runs the event loop until the chart's zoom animation has ended.
void FinishAnimation(const TChart& chart);
