// The program as a user starts it, its address space capped from outside
// (the test caps it in the child before the program runs): the application,
// the main form shown and painted, then two clicks in DIRECTORY, whose value
// file may not fit in what is left, each followed by its paint. Where the
// first fits with little to spare, the second runs out of memory with next
// to nothing left. An error box that opens is read and closed with its
// button, as a user would. Prints
//   started=1
// once the window has been painted, and then on the same line, per click,
//   boxK=B textK=T iconK=I pointsK=P
// B 1 when an error box was shown, T its text with spaces as '_', I 1 when
// it showed its icon, P the
// points of Series1 after the click. A crash ends the line early. Where the
// program finds too little room to start it prints started=0 and ends, as
// the program itself ends then. With "exhaust" the probe takes all the
// address space the cap leaves just before the first click, so that the
// click's first allocation fails with nothing at all left but the reserve.

#include "platform/forms/TApplication.h"
#include "ui/Unit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <sys/mman.h>

namespace {

// Takes every byte of address space the cap leaves, in mappings that halve
// down to a page, then the heap's free blocks, so that the next allocation
// of anyone's fails.
void TakeAllThereIs() {
    for (std::size_t size = std::size_t{1} << 30U; size >= 4096; size /= 2) {
        while (::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) !=
               MAP_FAILED) {
        }
    }
    // Every size class the heap hands out small blocks in.
    for (std::size_t size = 4096; size >= 8; size -= 8) {
        while (std::malloc(size) != nullptr) {
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 3 && std::string(argv[2]) == "exhaust")) {
        std::cerr << "usage: reliability_memory_cap_probe DIRECTORY [exhaust]\n";
        return 2;
    }
    const bool exhaust = argc == 3;
    const std::filesystem::path directory = argv[1];
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::optional<TApplication> application;
    try {
        application.emplace(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cout << "started=0\n";
        return 0;
    }
    Application->Initialize();
    TForm1* Form1 = nullptr;
    Application->CreateForm(Form1);
    QCoreApplication::processEvents();
    std::cout << "started=1" << std::flush;

    bool box = false;
    bool icon = false;
    QString text;
    QTimer reader;
    reader.setInterval(0);
    QObject::connect(&reader, &QTimer::timeout, [&box, &icon, &text, &reader] {
        auto* const shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (shown == nullptr || !shown->isVisible()) {
            return;
        }
        reader.stop();
        box = true;
        text = shown->text();
        icon = !shown->iconPixmap().isNull();
        shown->buttons().front()->click();
    });
    std::filesystem::current_path(directory);
    if (exhaust) {
        TakeAllThereIs();
    }
    for (int click = 1; click <= 2; ++click) {
        box = false;
        icon = false;
        text.clear();
        reader.start();
        Form1->Button1->click();
        reader.stop();
        QCoreApplication::processEvents();
        text.replace(QLatin1Char(' '), QLatin1Char('_'));
        std::cout << " box" << click << '=' << (box ? 1 : 0) << " text" << click << '='
                  << text.toStdString() << " icon" << click << '=' << (icon ? 1 : 0) << " points"
                  << click << '=' << Form1->Series1->Count() << std::flush;
    }
    std::cout << '\n';
    return 0;
}
