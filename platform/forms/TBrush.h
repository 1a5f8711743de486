/*
 * Keeps a fill's colour and style as Qt properties; each setter stores its value and then emits
 * Changed, so a connected slot reads the new state.
 */
#pragma once

#include "platform/forms/TColor.h"

#include <QObject>

// A fill as descriptions give it: a colour and whether to fill at all.
class TBrush : public QObject {
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TBrushStyle Style READ Style WRITE SetStyle)

public:
    enum TBrushStyle { bsSolid, bsClear };
    Q_ENUM(TBrushStyle)

    explicit TBrush(QObject* parent = nullptr, TColor color = clWhite, TBrushStyle style = bsSolid)
        : QObject(parent), color_(color), style_(style) {}

    TColor Color() const { return color_; }
    void SetColor(TColor color) {
        color_ = color;
        // Emitted even when the colour is the one already held; the constructor's values raise no
        // signal.
        emit Changed();
    }
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style) {
        style_ = style;
        emit Changed();
    }

signals:
    void Changed();

private:
    TColor color_;
    TBrushStyle style_;
};
