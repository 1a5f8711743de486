// The program's window, clicked as whoever runs this: once with the working
// directory READABLE, then with UNREADABLE. Prints one line,
//   uid=U readable=R first=F second=S errors=E
// U is the real user id, R whether UNREADABLE/output.csv opens for reading
// (1) or not (0), F and S the points of Series1 after each click, E how many
// errors reached the application; the last error's text follows when E > 0.

#include "platform/forms/TApplication.h"
#include "ui/Unit1.h"

#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: reliability_unreadable_probe READABLE UNREADABLE\n";
        return 2;
    }
    // QApplication takes its own options out of argv; these are not among them,
    // but they are read before it can move anything.
    const std::filesystem::path readable = argv[1];
    const std::filesystem::path unreadable = argv[2];
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TApplication application(argc, argv);
    Application->Initialize();
    int errors = 0;
    std::string lastError;
    Application->OnException = [&errors, &lastError](QObject*, const std::exception& error) {
        ++errors;
        lastError = error.what();
    };

    TForm1 form;
    std::filesystem::current_path(readable);
    form.Button1->click();
    const int first = form.Series1->Count();

    std::filesystem::current_path(unreadable);
    const int probe = ::open("output.csv", O_RDONLY | O_CLOEXEC);
    if (probe >= 0) {
        ::close(probe);
    }
    form.Button1->click();
    const int second = form.Series1->Count();

    std::cout << "uid=" << ::getuid() << " readable=" << (probe >= 0 ? 1 : 0) << " first=" << first
              << " second=" << second << " errors=" << errors;
    if (errors > 0) {
        std::cout << " last=" << lastError;
    }
    std::cout << '\n';
    return 0;
}
