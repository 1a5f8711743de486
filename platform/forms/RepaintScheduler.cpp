#include "platform/forms/RepaintScheduler.h"

#include <QWidget>

RepaintScheduler::RepaintScheduler(QWidget& widget) : widget_(widget) {
    retry_.setSingleShot(true);
    retry_.setInterval(RetryMilliseconds);
    QObject::connect(&retry_, &QTimer::timeout, &widget, [this] { Repaint(); });
}

void RepaintScheduler::Repaint() noexcept {
    // Painted here and now rather than asked for: an update() that ran out of
    // memory may have left Qt sure that its request is on its way when it
    // never was, and then every later update() waits for it in vain.
    try {
        widget_.repaint();
    } catch (...) {
        Failed();
    }
}

void RepaintScheduler::Request() noexcept {
    try {
        widget_.update();
    } catch (...) {
        Failed();
    }
}

void RepaintScheduler::Failed() noexcept {
    try {
        if (!retry_.isActive()) {
            retry_.start();
        }
    } catch (...) {
        // Not even a timer: the next paint that anything else brings about
        // shows what there is, as it draws from the data, not from a cache.
    }
}

void RepaintScheduler::Painted() noexcept {
    try {
        retry_.stop();
    } catch (...) {
        // Then the paint asked for comes once more, and does no harm.
    }
}
