#pragma once

#include "platform/forms/MemoryReserve.h"

#include <QApplication>
#include <QObject>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

// The application object: owns the forms, runs the message loop and is the
// one place an error raised inside an event handler ends up.
class TApplication : public QApplication {
    Q_OBJECT

public:
    /// Makes the one application object and points `Application` at it. Of
    /// the command line only the program's name, argv[0], reaches Qt. Unless
    /// QT_QPA_PLATFORM names a platform, runs on the X server DISPLAY names
    /// when it answers, else on Qt's next choice (Wayland). std::bad_alloc,
    /// before Qt is touched, when the address space left is too small for
    /// the start-up and the reserve for the out-of-memory box.
    TApplication(int& argc, char** argv);
    /// Destroys the forms while the GUI still exists, then clears `Application`.
    ~TApplication() override;

    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    /// Readies the application for its forms; call once, before CreateForm.
    /// The windows carry the icon the program links in as the resource
    /// :/application/icon.svg, and the desktop file name is the executable's
    /// name up to its first ".".
    void Initialize();

    /// Makes a form of class T, owned by the application, and stores it in
    /// `reference`. The first form made is the main form and is shown at once.
    /// A fault in the form's description leaves as the Exception its
    /// constructor raised, with `reference` untouched.
    template <class T> void CreateForm(T*& reference) {
        static_assert(std::is_base_of_v<QWidget, T>, "a form is a widget");
        auto form = std::make_unique<T>();
        T* const made = form.get();
        forms_.push_back(std::move(form));
        reference = made;
        if (mainForm_ == nullptr) {
            mainForm_ = made;
            made->show();
        }
    }

    /// Runs the message loop until the last window closes (in this program
    /// the main form, as it is the only one) and returns the exit code;
    /// returns 0 at once when no form was made.
    int Run();

    /// The first form CreateForm made, or nullptr.
    QWidget* MainForm() const { return mainForm_; }

    /// Derived from the executable's file name (see TitleFromFileName);
    /// the caption of every error box.
    QString Title() const { return title_; }

    /// Where an error raised by an event handler goes: OnException when set,
    /// else ShowException. `sender` is the component whose event raised it.
    void HandleException(QObject* sender, const std::exception& error);

    /// The default error display: a modal box captioned Title(), with the stop
    /// icon, one OK button and the text of ErrorBoxText (for an Exception its
    /// whole Message(), for std::bad_alloc "Out of memory", else what()).
    /// Returns when the user closes it. For std::bad_alloc the reserve set
    /// aside at start-up is given back first and taken again afterwards, and
    /// the text was made in advance, so that the box finds room even when
    /// the failed allocation was the last memory there was.
    void ShowException(const std::exception& error);

    /// What is set aside for the "Out of memory." box.
    const MemoryReserve& Reserve() const { return reserve_; }

    /// Delivers `event` as QApplication does. An allocation that fails
    /// inside Qt's own handling of it, which no handler of ours can stop,
    /// drops the event instead of ending the program.
    bool notify(QObject* receiver, QEvent* event) override;

    /// Replaces the default display when set; tests capture errors with it.
    std::function<void(QObject* sender, const std::exception& error)> OnException;

private:
    MemoryReserve reserve_;
    QString outOfMemoryText_;
    QString title_;
    std::vector<std::unique_ptr<QWidget>> forms_;
    QWidget* mainForm_ = nullptr;
};

/// The one application object while it exists, else nullptr.
extern TApplication* Application;
