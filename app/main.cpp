#include "platform/forms/DisplayProbe.h"
#include "platform/forms/TApplication.h"
#include "ui/Unit1.h"

#include <exception>
#include <iostream>
#include <new>

int main(int argc, char** argv) try {
    // Qt would abort without a display; this says what is missing instead,
    // before Qt is started at all.
    const DisplayEnvironment environment = DisplayEnvironment::OfProcess();
    if (!DisplayAvailable(environment)) {
        std::cerr << NoDisplayMessage(environment, "valuechart") << '\n';
        return 1;
    }
    TApplication application(argc, argv);
    TForm1* Form1 = nullptr;
    Application->Initialize();
    try {
        Application->CreateForm(Form1);
    } catch (const std::exception& error) {
        // A broken description is a fault of the build, not of the user's
        // data: say so on both channels and give up.
        std::cerr << "valuechart: " << error.what() << '\n';
        Application->ShowException(error);
        return 1;
    }
    return Application->Run();
} catch (const std::bad_alloc&) {
    // Too little memory to start at all; nothing of Qt's is there to show it.
    std::cerr << "valuechart: not enough memory to start\n";
    return 1;
}
