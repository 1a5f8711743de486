/*
 * Registers the TButton factory, which narrows its QObject parent to the QWidget the constructor
 * needs; ReadComponent puts the key path before a refusal's message.
 */
#include "platform/forms/FormsClasses.h"

#include "platform/forms/TButton.h"
#include "platform/rtl/Exception.h"

#include <QWidget>

void RegisterFormsClasses(ClassRegistry& classes) {
    classes.Register(QStringLiteral("TButton"), [](QObject& parent) -> QObject* {
        auto* const widget = qobject_cast<QWidget*>(&parent);
        if (widget == nullptr) {
            throw Exception("a TButton must be placed on a form or a control");
        }
        return new TButton(widget);
    });
}
