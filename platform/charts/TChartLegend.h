#pragma once

#include "platform/forms/TFont.h"

#include <QObject>

// The box at the right of the plot naming each active series beside a sample
// of its line.
class TChartLegend : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TFont* Font READ Font CONSTANT)

public:
    explicit TChartLegend(QObject* parent = nullptr);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    TFont* Font() const { return font_; }

signals:
    void Changed();

private:
    bool visible_ = true;
    TFont* const font_;
};
