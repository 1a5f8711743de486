/*
 * Holds the heading's lines, visibility and font, which starts as blue Arial; font changes and
 * setters share one Changed signal.
 */
#include "platform/charts/TChartTitle.h"

TChartTitle::TChartTitle(QObject* parent) : QObject(parent), font_(new TFont(this)) {
    font_->SetName(QStringLiteral("Arial"));
    font_->SetColor(clBlue);
    connect(font_, &TFont::Changed, this, &TChartTitle::Changed);
}

void TChartTitle::SetText(const QStringList& text) {
    text_ = text;
    emit Changed();
}

void TChartTitle::SetVisible(bool visible) {
    visible_ = visible;
    emit Changed();
}
