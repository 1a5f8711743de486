#pragma once

#include "platform/forms/TNotifyEvent.h"

#include <QPushButton>
#include <QString>

// A push button placed by its description at a fixed place and size in the
// parent's client area. OnClick runs on every press: mouse, Space when
// focused, or click().
class TButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(TNotifyEvent OnClick READ OnClick WRITE SetOnClick)

public:
    explicit TButton(QWidget* parent = nullptr);

    int Left() const { return x(); }
    void SetLeft(int left) { move(left, y()); }
    int Top() const { return y(); }
    void SetTop(int top) { move(x(), top); }
    int Width() const { return width(); }
    void SetWidth(int width) { resize(width, height()); }
    int Height() const { return height(); }
    void SetHeight(int height) { resize(width(), height); }
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    /// Position in the keyboard order among the siblings; the form applies it.
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order) { tabOrder_ = order; }
    TNotifyEvent OnClick() const { return onClick_; }
    void SetOnClick(const TNotifyEvent& handler) { onClick_ = handler; }

private:
    int tabOrder_ = -1;
    TNotifyEvent onClick_;
};
