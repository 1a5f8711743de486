/*
 * Stores the marker's settings and merges changes from the setters, the brush and the pen into one
 * Changed signal, sent even when a setter gets the value already held.
 */
#include "platform/charts/TSeriesPointer.h"

#include <algorithm>

TSeriesPointer::TSeriesPointer(QObject* parent)
    : QObject(parent), brush_(new TBrush(this, clWhite, TBrush::bsSolid)),
      pen_(new TPen(this, clBlack, 1)) {
    connect(brush_, &TBrush::Changed, this, &TSeriesPointer::Changed);
    connect(pen_, &TPen::Changed, this, &TSeriesPointer::Changed);
}

void TSeriesPointer::SetVisible(bool visible) {
    visible_ = visible;
    emit Changed();
}

void TSeriesPointer::SetStyle(TSeriesPointerStyle style) {
    style_ = style;
    emit Changed();
}

void TSeriesPointer::SetHorizSize(int size) {
    // Never below 0: -2 is stored as 0.
    horizSize_ = std::max(size, 0);
    emit Changed();
}

void TSeriesPointer::SetVertSize(int size) {
    // Clamped like the half-width, independently of it.
    vertSize_ = std::max(size, 0);
    emit Changed();
}

void TSeriesPointer::SetInflateMargins(bool inflate) {
    inflateMargins_ = inflate;
    emit Changed();
}
