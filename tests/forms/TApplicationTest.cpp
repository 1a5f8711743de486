/*
 * Tests how the application object reports exceptions, and how forms made through it start and end
 * the program. Handler errors come in through a real button click, while the display tests call
 * HandleException directly with no hook set, which opens a modal box and blocks until it closes.
 * Those tests therefore start a timer first, whose callback runs inside the box's event loop,
 * reads the box and clicks OK. Hooks and callbacks write to locals of the test, which are checked
 * once the call has returned.
 */
#include "platform/forms/TApplication.h"

#include "platform/forms/DisplayText.h"
#include "platform/forms/ErrorBox.h"
#include "platform/rtl/Exception.h"
#include "tests/forms/TestComponents.h"
#include "tests/support/ExpectThrowMessage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QTextLayout>
#include <QTextLine>
#include <QTimer>
#include <QWindow>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <string>

namespace {

// The length comes from the string, so a NUL byte does not end the text, and each byte becomes one
// character: \xE9 turns into U+00E9.
QString Latin1(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Each test may replace the hook; the shared main's one comes back after.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Application->OnException; }
    // Runs even when a test stops at a failed ASSERT. The hooks set here capture locals by
    // reference, so none may stay installed once its test has ended.
    void TearDown() override { Application->OnException = saved_; }

private:
    std::function<void(QObject*, const std::exception&)> saved_;
};

TEST_F(ApplicationTest, HandlerErrorsReachOnExceptionAndTheProgramCarriesOn) {
    // The last row throws an int, which has no what(), so the application has to supply both an
    // exception object and the text.
    const struct {
        const char* name;
        std::function<void()> raise;
        std::string message;
    } rows[] = {
        {"OwnError", [] { throw Exception("'x' is not a valid integer value"); },
         "'x' is not a valid integer value"},
        {"StandardError", [] { throw std::runtime_error("out of memory"); }, "out of memory"},
        {"NoStandardError", [] { throw 42; }, "Unknown exception"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TTestForm form;
        form.Load(GoodDescription());
        form.show();
        int reported = 0;
        QObject* sender = nullptr;
        std::string message;
        Application->OnException = [&](QObject* from, const std::exception& error) {
            ++reported;
            sender = from;
            message = error.what();
        };

        form.OnButton1Click = row.raise;
        // Were the error to unwind through Qt, it would surface here.
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_EQ(reported, 1);
        EXPECT_EQ(sender, form.Button1);
        EXPECT_EQ(message, row.message);

        // With the handler cleared the second click raises nothing: Senders goes from 1 to 2 while
        // reported stays at 1, so the form still works after the error.
        form.OnButton1Click = nullptr;
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_EQ(form.Senders.size(), 2);
        EXPECT_EQ(reported, 1);
    }
}

TEST_F(ApplicationTest, DefaultDisplayIsAModalStopBoxWithOneOkButton) {
    using namespace std::string_literals;
    // The text expected for this record has a quote and 799 digits (800 characters), the 5 of "
    // ... ", then 69 digits and the 31 characters from the closing quote to the full stop (100),
    // so 905 in all instead of about three million.
    const std::string megabytes(3'000'000, '7');
    const struct {
        const char* name;
        std::exception_ptr error;
        QString shown;
    } rows[] = {
        {"MarkupAndNulShownAsBytes",
         std::make_exception_ptr(Exception("'<b>1\0\xE9</b>' is not a valid integer value"s)),
         Latin1("'<b>1\0\xE9</b>' is not a valid integer value."s)},
        {"RecordOfMegabytesShortened",
         std::make_exception_ptr(Exception("'" + megabytes + "' is not a valid integer value")),
         QString(1, QLatin1Char('\'')) + QString(799, QLatin1Char('7')) + " ... " +
             QString(69, QLatin1Char('7')) + "' is not a valid integer value."},
        {"FailedAllocationIsOutOfMemory", std::make_exception_ptr(std::bad_alloc()),
         "Out of memory."},
        {"OtherStandardErrorShowsWhat", std::make_exception_ptr(std::runtime_error("disk gone")),
         "disk gone."},
    };
    Application->OnException = nullptr;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        bool found = false;
        QString caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QList<QAbstractButton*> buttons;
        QMessageBox::StandardButtons standard;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        // The box runs its own loop; look for it from inside that loop.
        QTimer poll;
        // Declared after the locals its callback captures by reference, so the timer is destroyed
        // before them.
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            poll.stop();
            found = true;
            caption = box->windowTitle();
            icon = box->icon();
            buttons = box->buttons();
            standard = box->standardButtons();
            text = box->text();
            format = box->textFormat();
            // Ends the box's loop and lets HandleException return, so everything wanted from the
            // box has to be read above.
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        poll.start();

        try {
            // Rethrowing gives the catch block the object with its real type, so std::bad_alloc
            // can be told apart from other standard errors.
            std::rethrow_exception(row.error);
        } catch (const std::exception& error) {
            Application->HandleException(nullptr, error);
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(caption, "forms_tests");
        EXPECT_EQ(caption, Application->Title());
        EXPECT_EQ(icon, QMessageBox::Critical);
        // Counted apart from standardButtons(), which leaves out custom buttons. Only the size of
        // the list is used, as the buttons may be gone with the box.
        EXPECT_EQ(buttons.size(), 1);
        EXPECT_EQ(standard, QMessageBox::Ok);
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(text, row.shown);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// Every character of the label's laid-out text lies inside the label, the
// label inside the box and the box on the screen; the lines hold the whole
// text, in order, with nothing left out.
void ExpectWholeTextInside(const ErrorBox& box, const WrappingLabel& label) {
    const QRect screen = box.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(box.frameGeometry()))
        << "box " << box.frameGeometry().width() << "x" << box.frameGeometry().height() << " at "
        << box.frameGeometry().x() << "," << box.frameGeometry().y() << " on a screen of "
        << screen.width() << "x" << screen.height();
    EXPECT_TRUE(box.rect().contains(QRect(label.mapTo(&box, QPoint(0, 0)), label.size())));

    const QTextLayout& layout = label.Layout();
    const QRect inside = label.contentsRect();
    ASSERT_EQ(layout.text().size(), label.text().size());
    int next = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        EXPECT_EQ(line.textStart(), next) << "line " << i;
        next = line.textStart() + line.textLength();
        EXPECT_GE(line.y(), 0.0);
        EXPECT_LE(line.y() + line.height(), inside.height()) << "line " << i << " below the label";
        // Goes one past the last character, since cursorToX gives the edge before a position: for
        // a first line of 60 characters, position 60 is the right edge of the last one.
        for (int c = line.textStart(); c <= next; ++c) {
            const qreal x = line.cursorToX(c);
            ASSERT_GE(x, 0.0) << "character " << c;
            ASSERT_LE(x, inside.width()) << "character " << c << " right of the label";
        }
    }
    // Catches text cut off after the last line, and a layout with no lines, where next is still 0.
    EXPECT_EQ(next, layout.text().size());
}

TEST_F(ApplicationTest, ErrorBoxShowsTheWholeRecordInLinesInsideTheBox) {
    const struct {
        const char* name;
        std::string record;
        // A lower bound, as the exact number of lines depends on the font.
        int fewestLines;
    } rows[] = {
        {"HundredDigitsAndAnX", std::string(100, '7') + "x", 2},
        {"SixHundredDigits", std::string(600, '7'), 5},
        {"ShortenedAboveThousand", std::string(5000, '7'), 8},
        {"WordsAndALongWord", "1 2 3 " + std::string(300, '8') + " 4 5", 3},
    };
    Application->OnException = nullptr;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string message = "'" + row.record + "' is not a valid integer value";
        bool found = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* const box = qobject_cast<ErrorBox*>(QApplication::activeModalWidget());
            // Under a window manager the frame and its place are settled only
            // once the box is on the screen.
            if (box == nullptr || !box->isVisible() || box->windowHandle() == nullptr ||
                !box->windowHandle()->isExposed()) {
                return;
            }
            poll.stop();
            found = true;
            const WrappingLabel* const label = box->TextLabel();
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->isVisible());
            EXPECT_EQ(label->text(), box->text());
            EXPECT_EQ(box->text(), ErrorBoxText(message));
            // Nothing else shows the text, cut or whole.
            for (const QLabel* other : box->findChildren<QLabel*>()) {
                // An icon label passes, as a label that holds a pixmap has an empty text().
                if (other != label && other->isVisible()) {
                    EXPECT_TRUE(other->text().isEmpty()) << other->text().toStdString();
                }
            }
            EXPECT_GE(label->Layout().lineCount(), row.fewestLines);
            ExpectWholeTextInside(*box, *label);
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        poll.start();
        Application->HandleException(nullptr, Exception(message));
        EXPECT_TRUE(found);
    }
}

TEST_F(ApplicationTest, DesktopFileIsNamedAfterTheExecutable) {
    // As valuechart.desktop is for valuechart: task bars match windows to it.
    EXPECT_EQ(QGuiApplication::desktopFileName(), "forms_tests");
    // The right side is a list of just the first argument, so this holds only when nothing follows
    // the program name. InitGoogleTest takes its own flags out before the application is built.
    EXPECT_EQ(QCoreApplication::arguments(), QStringList{QCoreApplication::arguments().front()});
}

TEST_F(ApplicationTest, FirstFormMadeIsTheMainFormAndClosingItEndsRun) {
    TFaultyForm* faulty = nullptr;
    // The constructor throws while loading, so CreateForm must leave both the caller's pointer and
    // the main form unset; otherwise the next form could not become the main one.
    ExpectThrowMessage<Exception>([&] { Application->CreateForm(faulty); },
                                  "Form1.Left: expected an integer, got a string");
    EXPECT_EQ(faulty, nullptr);
    EXPECT_EQ(Application->MainForm(), nullptr);

    TLoadedForm* first = nullptr;
    Application->CreateForm(first);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Application->MainForm(), first);
    EXPECT_TRUE(first->isVisible());
    TLoadedForm* second = nullptr;
    Application->CreateForm(second);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Application->MainForm(), first);

    // Queued now but delivered only once Run turns the event loop. Nothing here closes the second
    // form, so Run returning shows that closing the main form is enough.
    QTimer::singleShot(0, first, [first] { first->close(); });
    EXPECT_EQ(Application->Run(), 0);
    EXPECT_FALSE(first->isVisible());
}

} // namespace
