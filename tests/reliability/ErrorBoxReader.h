#pragma once

#include <QMessageBox>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <exception>
#include <functional>
#include <string>

// While it lives, every error that reaches the application object goes on to
// the real default display, and the box that display opens is read while its
// modal loop runs and closed with its one button, as a user would. Only the
// last error is kept, so that thousands of them cost no memory.
class ErrorBoxReader {
public:
    /// What one error was and what its box showed.
    struct Seen {
        std::string message;   // the error's whole Message() (what() for others)
        bool boxShown = false; // a modal QMessageBox was open while it was handled
        QString text;
        QString caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        // The box's own size without the frame the platform adds, in logical
        // pixels: on a screen narrower than 1024 Qt makes a box with a long
        // text exactly as wide as the screen, and the frame spills over.
        QSize size;
        QRect screen; // the available geometry of the box's screen
    };

    ErrorBoxReader();
    ~ErrorBoxReader();
    ErrorBoxReader(const ErrorBoxReader&) = delete;
    ErrorBoxReader& operator=(const ErrorBoxReader&) = delete;
    ErrorBoxReader(ErrorBoxReader&&) = delete;
    ErrorBoxReader& operator=(ErrorBoxReader&&) = delete;

    /// How many errors reached the application since this object was made.
    int Count() const { return count_; }

    /// The latest of them; meaningful only when Count() > 0.
    const Seen& Last() const { return last_; }

private:
    void Handle(const std::exception& error);
    void ReadOpenBox();

    std::function<void(QObject*, const std::exception&)> previousHook_;
    QTimer reader_;
    Seen last_;
    int count_ = 0;
};
