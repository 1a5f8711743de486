/*
 * Loads forms from descriptions and checks their geometry, keyboard focus, colours and error text.
 * Each test builds its own form, whose gauge, dot and button fields are null until a load has
 * filled them, so loading comes before any use of them. Tests that depend on the window system
 * wait for it before they look at the result.
 */
#include "platform/rtl/Exception.h"
#include "tests/forms/TestComponents.h"
#include "tests/support/ExpectThrowMessage.h"

#include <QApplication>
#include <QPalette>
#include <QTemporaryFile>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(TForm, KeepsItsDesignFrameAndItsChildrenStayPut) {
    TTestForm form;
    form.Load(GoodDescription());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.frameGeometry(), QRect(192, 114, 967, 577));
    EXPECT_EQ(QRect(form.Left(), form.Top(), form.Width(), form.Height()),
              QRect(192, 114, 967, 577));

    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"Wider",
         [&] {
             form.resize(1400, 900);
         }},
        {"Narrower",
         [&] {
             form.resize(300, 200);
         }},
        {"Maximised",
         [&] {
             form.showMaximized();
         }},
    };
    // The rows run in turn on the same form: 1400 x 900, then 300 x 200, then maximised. Each has
    // to differ from the size before it, or the wait below would time out.
    for (const auto& row : changes) {
        SCOPED_TRACE(row.name);
        const QSize before = form.size();
        row.change();
        // A window manager carries the change out in its own time.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.size() != before; }));
        // Button1 ends at x = 888 + 51 = 939, far outside the form when it is 300 wide, and still
        // must not move.
        EXPECT_EQ(form.Gauge1->geometry(), QRect(9, 8, 856, 529));
        EXPECT_EQ(form.Button1->geometry(), QRect(888, 160, 51, 25));
    }
}

TEST(TForm, KeyboardFollowsTabOrderAndSpacePressesTheButton) {
    TTestForm form;
    form.Load(GoodDescription());
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Gauge2 was made first; the lowest TabOrder still gets the focus.
    EXPECT_EQ(QApplication::focusWidget(), form.Gauge1);

    form.Gauge1->setFocus();
    QTest::keyClick(form.Gauge1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.Button1);
    QTest::keyClick(form.Button1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.Gauge2);

    form.Button1->setFocus();
    // keyClick sends both press and release; a button is clicked on the release of the space bar.
    QTest::keyClick(form.Button1, Qt::Key_Space);
    EXPECT_EQ(form.Senders, QList<QObject*>{form.Button1});
}

TEST(TForm, DesktopColoursFollowTheSchemeWhenItChanges) {
    TTestForm form;
    form.Load(GoodDescription());
    const QPalette original = QApplication::palette();
    QPalette scheme = original;
    scheme.setColor(QPalette::Button, QColor(10, 20, 30));
    scheme.setColor(QPalette::WindowText, QColor(40, 50, 60));
    QApplication::setPalette(scheme);
    const QColor face = form.palette().color(QPalette::Window);
    const QColor text = form.palette().color(QPalette::WindowText);
    // The colours are copied while the scheme is in force, and the old palette is put back before
    // the checks so that later tests do not inherit the scheme.
    QApplication::setPalette(original);
    EXPECT_EQ(face, QColor(10, 20, 30));
    EXPECT_EQ(text, QColor(40, 50, 60));
}

TEST(TForm, LoadsADescriptionFromAFile) {
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(GoodDescription());
    // Closing writes the buffered text out; the file stays on disk until the QTemporaryFile is
    // destroyed.
    file.close();
    TTestForm form;
    form.LoadFrom(file.fileName());
    EXPECT_NE(form.Dot1, nullptr);
}

TEST(TForm, AMissingDescriptionIsAnError) {
    TTestForm form;
    ExpectThrowMessage<Exception>([&] { form.LoadFrom(QStringLiteral(":/nowhere/Form1.json")); },
                                  "TTestForm: cannot read the description :/nowhere/Form1.json: "
                                  "No such file or directory");
}

} // namespace
