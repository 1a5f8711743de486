#include "platform/forms/RepaintScheduler.h"

#include <QWidget>

RepaintScheduler::RepaintScheduler(QWidget& widget) : widget_(widget) {
    retry_.setSingleShot(true);
    retry_.setInterval(RetryMilliseconds);
    QObject::connect(&retry_, &QTimer::timeout, &widget, [this] { Request(); });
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
