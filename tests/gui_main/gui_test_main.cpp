#include <QApplication>

#include <gtest/gtest.h>

// Shared main of the widget tests: the offscreen platform unless the caller
// picked another, so that listing and running the tests needs no display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
