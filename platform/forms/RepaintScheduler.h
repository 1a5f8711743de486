#pragma once

#include <QTimer>

class QWidget;

// How a widget asks for its paints when memory may be short. Qt's update()
// allocates (the dirty region, the posted request) and a paint may find no
// memory halfway; either way the widget must still be painted once memory is
// back, without a loop that asks again at once and spins while it is not.
class RepaintScheduler {
public:
    /// How long after a failure the paint is asked for again, in
    /// milliseconds: rare enough to cost nothing while memory stays short.
    static constexpr int RetryMilliseconds = 250;

    /// Schedules paints of `widget`, which must outlive this object.
    explicit RepaintScheduler(QWidget& widget);

    /// update(), or, when that finds no memory, a paint after
    /// RetryMilliseconds. Never throws.
    void Request() noexcept;
    /// A paint ran out of memory: the widget is painted again after
    /// RetryMilliseconds. Never throws.
    void Failed() noexcept;
    /// A paint succeeded: one asked for again is not needed any more.
    void Painted() noexcept;
    /// Whether a paint is still to be asked for again.
    bool Pending() const { return retry_.isActive(); }

private:
    void Repaint() noexcept;

    QWidget& widget_;
    QTimer retry_;
};
