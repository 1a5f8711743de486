#pragma once

#include "platform/charts/TChart.h"
#include "platform/charts/TLineSeries.h"

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QWidget>
#include <initializer_list>

/// The colour the program gives every loaded point, RGB (24, 36, 254).
inline constexpr TColor LoadedPointColor{0x00FE2418U};

// A window holding a chart set up as the main window's Chart1 is described:
// the same place, size and settings, and its six series in their order.
struct Chart1Window {
    Chart1Window();

    QWidget Window;
    TChart* Chart;
    TLineSeries* Series1;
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
