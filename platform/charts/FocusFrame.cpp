#include "platform/charts/FocusFrame.h"

#include "platform/charts/ChartLayout.h"
#include "platform/charts/TChart.h"

#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

// Pixels of panel between the inner bevel and the focus frame, so that the
// two read as separate lines.
constexpr int FrameGap = 1;
// How far in from its outer edge the frame is drawn. Some styles (Fusion)
// also tint the area a focus frame encloses, which here would be the whole
// picture; only the frame's own lines are kept.
constexpr int FrameLines = 2;

} // namespace

void PaintFocusFrame(QPainter& painter, const TChart& chart) {
    if (!chart.hasFocus()) {
        return;
    }
    QStyleOptionFocusRect option;
    option.initFrom(&chart);
    option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
    const int inset = FrameWidth(chart) + FrameGap;
    option.rect = chart.rect().adjusted(inset, inset, -inset, -inset);
    option.backgroundColor = ToQColor(chart.Color(), chart.palette());
    painter.save();
    painter.setClipRegion(
        QRegion(option.rect) -
        QRegion(option.rect.adjusted(FrameLines, FrameLines, -FrameLines, -FrameLines)));
    chart.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, &chart);
    painter.restore();
}
