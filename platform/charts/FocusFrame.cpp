#include "platform/charts/FocusFrame.h"

#include "platform/charts/ChartLayout.h"
#include "platform/charts/TChart.h"

#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QRect>

namespace {

// Pixels of panel between the inner bevel and the focus frame, so that the
// two read as separate lines.
constexpr int FrameGap = 1;

} // namespace

void PaintFocusFrame(QPainter& painter, const TChart& chart) {
    if (!chart.hasFocus()) {
        return;
    }
    const int inset = FrameWidth(chart) + FrameGap;
    const QRect ring = chart.rect().adjusted(inset, inset, -inset, -inset);
    if (ring.width() < 2 || ring.height() < 2) {
        return;
    }
    // The frame is four opaque rectangles in the colour the style marks focus
    // with, not the style's own rounded frame: Qt rasterizes a stroked
    // outline in spans that it fills on its worker threads, and when there is
    // no memory left to start one the paint waits for it for ever. Opaque
    // rectangles are filled in place.
    QColor color = chart.palette().color(QPalette::Active, QPalette::Highlight);
    color.setAlpha(255);
    painter.fillRect(QRect(ring.left(), ring.top(), ring.width(), 1), color);
    painter.fillRect(QRect(ring.left(), ring.bottom(), ring.width(), 1), color);
    painter.fillRect(QRect(ring.left(), ring.top() + 1, 1, ring.height() - 2), color);
    painter.fillRect(QRect(ring.right(), ring.top() + 1, 1, ring.height() - 2), color);
}
