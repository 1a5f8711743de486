/*
 * Keeps the legend's visibility and its font, black Arial at first, and passes font changes on as
 * Changed.
 */
#include "platform/charts/TChartLegend.h"

TChartLegend::TChartLegend(QObject* parent) : QObject(parent), font_(new TFont(this)) {
    font_->SetName(QStringLiteral("Arial"));
    font_->SetColor(clBlack);
    connect(font_, &TFont::Changed, this, &TChartLegend::Changed);
}

void TChartLegend::SetVisible(bool visible) {
    visible_ = visible;
    emit Changed();
}
