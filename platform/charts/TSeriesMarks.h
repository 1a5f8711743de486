#pragma once

#include "platform/forms/TFont.h"

#include <QObject>

// Value labels at the points of a series: each a small framed box holding the
// point's label (its y value when the label is empty), ArrowLength pixels
// above the point and joined to it by a short line.
class TSeriesMarks : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(int ArrowLength READ ArrowLength WRITE SetArrowLength)
    Q_PROPERTY(TFont* Font READ Font CONSTANT)

public:
    explicit TSeriesMarks(QObject* parent = nullptr);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    /// Distance in logical pixels between the point and its label box.
    int ArrowLength() const { return arrowLength_; }
    void SetArrowLength(int length);
    TFont* Font() const { return font_; }

signals:
    void Changed();

private:
    bool visible_ = false;
    int arrowLength_ = 8;
    TFont* const font_;
};
