#include "platform/charts/DescriptionAnnouncer.h"

#include <QAccessible>
#include <QWidget>
#include <exception>
#include <utility>

DescriptionAnnouncer::DescriptionAnnouncer(QWidget* widget, std::function<bool()> settled)
    : QObject(widget), widget_(widget), settled_(std::move(settled)) {}

void DescriptionAnnouncer::Request() noexcept {
    if (queued_) {
        return;
    }
    // Posting the call allocates. A request is made after a change is done
    // (a load's points already in place), so running out of memory here must
    // not undo that change: this one announcement is missed instead, and the
    // next request tries again.
    try {
        QMetaObject::invokeMethod(this, &DescriptionAnnouncer::Announce, Qt::QueuedConnection);
        queued_ = true;
    } catch (...) {
    }
}

void DescriptionAnnouncer::Announce() {
    queued_ = false;
    // Without a screen reader listening nothing is worked out.
    if (!QAccessible::isActive() || !settled_()) {
        return;
    }
    try {
        QAccessibleInterface* const accessible = QAccessible::queryAccessibleInterface(widget_);
        if (accessible == nullptr) {
            return;
        }
        QString description = accessible->text(QAccessible::Description);
        if (description == told_) {
            return;
        }
        told_ = std::move(description);
        QAccessibleEvent event(widget_, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    } catch (const std::exception&) {
        // Runs from the event loop, which no exception may reach; a missed
        // announcement leaves the description to be read on the next focus.
    }
}
