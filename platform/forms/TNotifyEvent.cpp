#include "platform/forms/TNotifyEvent.h"

#include "platform/forms/HandlerErrors.h"

#include <QMetaMethod>
#include <array>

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
    } catch (...) {
        HandOverCurrentException(sender);
    }
}
