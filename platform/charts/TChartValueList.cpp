/*
 * Holds the settings of one coordinate and signals each write, equal values included.
 */
#include "platform/charts/TChartValueList.h"

TChartValueList::TChartValueList(QObject* parent, const QString& name, TChartListOrder order)
    : QObject(parent), name_(name), order_(order) {}

void TChartValueList::SetName(const QString& name) {
    name_ = name;
    emit Changed();
}

void TChartValueList::SetOrder(TChartListOrder order) {
    const bool changed = order != order_;
    order_ = order;
    // The series sorts in answer to this and reads Order back, so order_ is stored first; an
    // unchanged order skips the sort.
    if (changed) {
        emit OrderChanged();
    }
    emit Changed();
}

void TChartValueList::SetMultiplier(double multiplier) {
    multiplier_ = multiplier;
    emit Changed();
}

void TChartValueList::SetDateTime(bool dateTime) {
    dateTime_ = dateTime;
    emit Changed();
}
