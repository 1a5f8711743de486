#include "tests/support/TemporaryWorkingDirectory.h"
#include "tests/support/WriteFile.h"
#include "ui/Unit1.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QString>
#include <gtest/gtest.h>

namespace {

// Depth first through the accessible tree, as a screen reader walks it.
QAccessibleInterface* Find(QAccessibleInterface* from, QAccessible::Role role,
                           const QString& name) {
    if (from == nullptr) {
        return nullptr;
    }
    if (from->role() == role && from->text(QAccessible::Name) == name) {
        return from;
    }
    for (int i = 0; i < from->childCount(); ++i) {
        if (QAccessibleInterface* const found = Find(from->child(i), role, name)) {
            return found;
        }
    }
    return nullptr;
}

TEST(Accessibility, ScreenReaderFindsTheButtonByCaptionAndTheChartByTitle) {
    const TemporaryWorkingDirectory directory("accessibility");
    TForm1 form;
    form.show();
    QAccessibleInterface* const window = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->text(QAccessible::Name), "Form1");

    QAccessibleInterface* const button = Find(window, QAccessible::Button, "Button1");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->object(), form.Button1);
    QAccessibleInterface* const chart = Find(window, QAccessible::Chart, "EUR / USD");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->object(), form.Chart1);
    EXPECT_EQ(chart->text(QAccessible::Description), "Series1: no points.");

    // Pressed by the screen reader, the button loads the file like a click,
    // and the chart's description follows the new points.
    WriteFile("output.csv", "5\n7\n6\n");
    ASSERT_NE(button->actionInterface(), nullptr);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press is animated and clicks when its animation ends.
    QDeadlineTimer deadline(10'000);
    while (form.Series1->Count() == 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(form.Series1->Count(), 3);
    EXPECT_EQ(chart->text(QAccessible::Description),
              "Series1: 3 points, x from 0 to 2, y from 5 to 7.");
}

} // namespace
