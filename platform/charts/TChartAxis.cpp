/*
 * Stores one axis's settings and emits Changed after each write, even of an equal value; changes
 * to the font and grid pen leave through the same signal.
 */
#include "platform/charts/TChartAxis.h"

#include "platform/charts/math/AxisLabelFormat.h"

#include <algorithm>

TChartAxis::TChartAxis(QObject* parent)
    : QObject(parent), format_(DefaultAxisValuesFormat), labelsFont_(new TFont(this)),
      grid_(new TPen(this, RgbColor(128, 128, 128), 1)) {
    labelsFont_->SetName(QStringLiteral("Arial"));
    labelsFont_->SetColor(clBlack);
    connect(labelsFont_, &TFont::Changed, this, &TChartAxis::Changed);
    connect(grid_, &TPen::Changed, this, &TChartAxis::Changed);
}

void TChartAxis::SetAxisValuesFormat(const QString& format) {
    format_ = format;
    emit Changed();
}

void TChartAxis::SetAutomatic(bool automatic) {
    automatic_ = automatic;
    emit Changed();
}

// Leaves Automatic as it is and does not compare with Maximum, so the two ends can be stored in
// reverse.
void TChartAxis::SetMinimum(double minimum) {
    minimum_ = minimum;
    emit Changed();
}

void TChartAxis::SetMaximum(double maximum) {
    maximum_ = maximum;
    emit Changed();
}

void TChartAxis::SetMinMax(double minimum, double maximum) {
    // Given (10, 2) this stores 2 and 10; listeners hear one Changed, after all three fields are
    // set.
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
    automatic_ = false;
    emit Changed();
}

void TChartAxis::SetVisible(bool visible) {
    visible_ = visible;
    emit Changed();
}
