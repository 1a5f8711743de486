#include "platform/forms/TApplication.h"

#include <exception>
#include <gtest/gtest.h>

// Shared main of the widget tests: the offscreen platform unless the caller
// picked another, so that listing and running the tests needs no display, and
// the program's own application object, so that `Application` is set.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    TApplication app(argc, argv);
    app.Initialize();
    // An error no test expected would otherwise open a modal box and wait for
    // a click that never comes; tests that expect one set their own hook.
    app.OnException = [](QObject*, const std::exception& error) {
        ADD_FAILURE() << "unexpected error reached the application: " << error.what();
    };
    return RUN_ALL_TESTS();
}
