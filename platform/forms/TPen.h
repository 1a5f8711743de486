/*
 * Holds a line's colour, width and visibility as Qt properties. Every setter stores its value
 * before emitting Changed, so a directly connected slot that reads the pen back already sees the
 * new state.
 */
#pragma once

#include "platform/forms/TColor.h"

#include <QObject>

// A line as descriptions give it: colour, width in logical pixels, visibility.
class TPen : public QObject {
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)

public:
    explicit TPen(QObject* parent = nullptr, TColor color = clBlack, int width = 1)
        : QObject(parent), color_(color), width_(width) {}

    TColor Color() const { return color_; }
    void SetColor(TColor color) {
        color_ = color;
        // Emitted even when the colour is unchanged: a directly connected slot that calls SetColor
        // again would recurse.
        emit Changed();
    }
    int Width() const { return width_; }
    void SetWidth(int width) {
        width_ = width;
        emit Changed();
    }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) {
        visible_ = visible;
        emit Changed();
    }

signals:
    void Changed();

private:
    TColor color_;
    int width_;
    bool visible_ = true;
};
