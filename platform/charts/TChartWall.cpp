/*
 * Starts with a solid white brush and a black pen, and forwards changes to either as Changed.
 */
#include "platform/charts/TChartWall.h"

TChartWall::TChartWall(QObject* parent)
    : QObject(parent), brush_(new TBrush(this, clWhite, TBrush::bsSolid)),
      pen_(new TPen(this, clBlack, 1)) {
    connect(brush_, &TBrush::Changed, this, &TChartWall::Changed);
    connect(pen_, &TPen::Changed, this, &TChartWall::Changed);
}
