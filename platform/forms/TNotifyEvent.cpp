#include "platform/forms/TNotifyEvent.h"

#include "platform/forms/TApplication.h"
#include "platform/rtl/Exception.h"

#include <QMetaMethod>
#include <QtGlobal>
#include <array>

namespace {

// Runs inside a catch handler of a noexcept function: should the display
// itself fail there is nobody left to tell but the log.
void HandOver(QObject* sender, const std::exception& error) noexcept {
    try {
        if (Application != nullptr) {
            Application->HandleException(sender, error);
            return;
        }
    } catch (...) {
        qCritical("valuechart: the error display failed");
        return;
    }
    qCritical("valuechart: %s", error.what());
}

} // namespace

TNotifyEvent::TNotifyEvent(QObject* receiver, int methodIndex)
    : receiver_(receiver), methodIndex_(methodIndex) {}

QString TNotifyEvent::Name() const {
    if (!*this) {
        return {};
    }
    return QString::fromLatin1(receiver_->metaObject()->method(methodIndex_).name());
}

void TNotifyEvent::operator()(QObject* sender) const noexcept {
    QObject* const receiver = receiver_.data();
    if (receiver == nullptr || methodIndex_ < 0) {
        return;
    }
    try {
        // qt_metacall is the moc-generated dispatcher of the receiver's own
        // class: the base classes' parts of it only subtract their method
        // counts and return, so while the handler runs no frame of Qt's lies
        // between it and this catch. QMetaMethod::invoke would put one there.
        std::array<void*, 2> arguments{nullptr, &sender};
        receiver->qt_metacall(QMetaObject::InvokeMetaMethod, methodIndex_, arguments.data());
    } catch (const std::exception& error) {
        HandOver(sender, error);
    } catch (...) {
        HandOver(sender, Exception("Unknown exception"));
    }
}
