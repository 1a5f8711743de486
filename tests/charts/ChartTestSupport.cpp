/*
 * Plays the user and the eye of a chart test: it fills a series, sends made-up mouse events to a
 * widget and reads back the pixels the widget paints. The events are delivered synchronously, so a
 * drag's handlers have run when it returns, while an animation still needs the event loop to end.
 */
#include "tests/charts/ChartTestSupport.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <cmath>

Chart1Window::Chart1Window() : Chart(Window.Chart1), Series1(Window.Chart1->Series(0)) {}

void Load(TLineSeries& series, std::initializer_list<double> values) {
    series.Clear();
    double x = 0;
    for (const double value : values) {
        // The postfix step makes the first x 0: {1000, 2500} becomes (0, 1000) and (1, 2500).
        series.AddXY(x++, value, QString(), LoadedPointColor);
    }
}

QImage Grab(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor PixelAt(const QImage& image, QPointF point) {
    // Floored before scaling, this reads the logical pixel's first device pixel: at ratio 2, x =
    // 3.7 reads column 6, not 7.
    const double ratio = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(std::floor(point.x()) * ratio),
                            static_cast<int>(std::floor(point.y()) * ratio));
}

int CountPixels(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, y) == color ? 1 : 0;
        }
    }
    return count;
}

void SendMouse(QWidget& widget, QEvent::Type type, QPoint position, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(position), widget.mapToGlobal(QPointF(position)), button,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

void Drag(QWidget& widget, Qt::MouseButton button, QPoint from, QPoint to) {
    SendMouse(widget, QEvent::MouseButtonPress, from, button, button);
    constexpr int Steps = 4;
    for (int i = 1; i <= Steps; ++i) {
        // A move names no button of its own, only the held one; the fourth lands exactly on `to`.
        SendMouse(widget, QEvent::MouseMove, from + (to - from) * i / Steps, Qt::NoButton, button);
    }
    SendMouse(widget, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

void FinishAnimation(const TChart& chart) {
    // Bounded, so that an animation that never stops fails instead of hanging.
    for (int events = 0; events < 10000 && chart.Animating(); ++events) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
