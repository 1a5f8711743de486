/*
 * Holds the label settings and emits Changed after each set, even of an equal value, and when the
 * font signals a change.
 */
#include "platform/charts/TSeriesMarks.h"

#include <algorithm>

TSeriesMarks::TSeriesMarks(QObject* parent) : QObject(parent), font_(new TFont(this)) {
    font_->SetName(QStringLiteral("Arial"));
    font_->SetColor(clBlack);
    connect(font_, &TFont::Changed, this, &TSeriesMarks::Changed);
}

void TSeriesMarks::SetVisible(bool visible) {
    visible_ = visible;
    emit Changed();
}

void TSeriesMarks::SetArrowLength(int length) {
    // A negative length is stored as 0.
    arrowLength_ = std::max(length, 0);
    emit Changed();
}
