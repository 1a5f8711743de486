#pragma once

#include "platform/forms/TBrush.h"
#include "platform/forms/TPen.h"

#include <QObject>

// The wall behind the plot: filled with Brush unless its style is bsClear, so
// that the panel shows through, and framed with Pen.
class TChartWall : public QObject {
    Q_OBJECT
    Q_PROPERTY(TBrush* Brush READ Brush CONSTANT)
    Q_PROPERTY(TPen* Pen READ Pen CONSTANT)

public:
    explicit TChartWall(QObject* parent = nullptr);

    TBrush* Brush() const { return brush_; }
    TPen* Pen() const { return pen_; }

signals:
    void Changed();

private:
    TBrush* const brush_;
    TPen* const pen_;
};
