/*
 * Forwards Qt's clicked signal to the handler onClick_ holds at that moment.
 */
#include "platform/forms/TButton.h"

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    connect(this, &QAbstractButton::clicked, this, [this] { onClick_(this); });
}
