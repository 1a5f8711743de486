#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

// An event property's value: the form method a description bound to it. The
// method is called straight through the receiver's moc-generated dispatcher,
// so a handler's exception never has one of Qt's own frames to unwind through
// before the catch in operator() stops it.
class TNotifyEvent {
public:
    TNotifyEvent() = default;

    /// Binds the method at `methodIndex` of `receiver`'s meta-object, which
    /// must return void and take exactly one QObject* (the sender).
    TNotifyEvent(QObject* receiver, int methodIndex);

    /// True when a handler is bound and its receiver still exists.
    explicit operator bool() const { return receiver_ != nullptr && methodIndex_ >= 0; }

    /// The bound method's name ("Button1Click"), empty when unbound.
    QString Name() const;

    /// Runs the handler with `sender`. Every exception it raises is caught here
    /// and handed to Application->HandleException; nothing propagates to the
    /// caller, which is usually a Qt signal. Does nothing when unbound.
    void operator()(QObject* sender) const noexcept;

private:
    QPointer<QObject> receiver_;
    int methodIndex_ = -1;
};
Q_DECLARE_METATYPE(TNotifyEvent)
