/*
 * Takes over the application's error hook for its own lifetime, shows each error in the real box
 * and records what the box held. Handle starts the timer and blocks in ShowException; from the
 * box's event loop the timer calls ReadOpenBox, which fills last_ and closes the box so that
 * Handle can go on.
 */
#include "tests/reliability/ErrorBoxReader.h"

#include "platform/forms/TApplication.h"
#include "platform/rtl/Exception.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>

ErrorBoxReader::ErrorBoxReader() : previousHook_(Application->OnException) {
    // A zero interval fires on every pass of the box's own event loop, so the
    // box is read and closed as soon as it has been laid out and shown.
    reader_.setInterval(0);
    QObject::connect(&reader_, &QTimer::timeout, [this] { ReadOpenBox(); });
    Application->OnException = [this](QObject*, const std::exception& error) {
        Handle(error);
    };
}

ErrorBoxReader::~ErrorBoxReader() {
    Application->OnException = previousHook_;
}

void ErrorBoxReader::Handle(const std::exception& error) {
    ++count_;
    last_ = Seen{};
    const auto* const own = dynamic_cast<const Exception*>(&error);
    // what() gives a C string, which ends at the first NUL, so Message() is preferred where there
    // is one.
    last_.message = own != nullptr ? own->Message() : std::string(error.what());
    reader_.start();
    Application->ShowException(error);
    // Needed when no box came up, as ReadOpenBox has then not stopped the timer.
    reader_.stop();
}

void ErrorBoxReader::ReadOpenBox() {
    auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
        return;
    }
    reader_.stop();
    last_.boxShown = true;
    last_.text = box->text();
    last_.caption = box->windowTitle();
    last_.icon = box->icon();
    last_.buttons = static_cast<int>(box->buttons().size());
    last_.size = box->size();
    if (const QScreen* const screen = box->screen()) {
        last_.screen = screen->availableGeometry();
    }
    // front() must not be called on an empty list, so a box without buttons is closed through
    // reject().
    if (box->buttons().isEmpty()) {
        box->reject();
    } else {
        box->buttons().front()->click();
    }
}
