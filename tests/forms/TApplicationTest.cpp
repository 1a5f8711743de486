#include "platform/forms/TApplication.h"

#include "platform/rtl/Exception.h"
#include "tests/forms/TestComponents.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <string>

namespace {

QString Latin1(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Each test may replace the hook; the shared main's one comes back after.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Application->OnException; }
    void TearDown() override { Application->OnException = saved_; }

private:
    std::function<void(QObject*, const std::exception&)> saved_;
};

TEST_F(ApplicationTest, HandlerErrorsReachOnExceptionAndTheProgramCarriesOn) {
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

        form.OnButton1Click = nullptr;
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_EQ(form.Senders.size(), 2);
        EXPECT_EQ(reported, 1);
    }
}

TEST_F(ApplicationTest, DefaultDisplayIsAModalStopBoxWithOneOkButton) {
    using namespace std::string_literals;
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
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        poll.start();

        try {
            std::rethrow_exception(row.error);
        } catch (const std::exception& error) {
            Application->HandleException(nullptr, error);
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(caption, "forms_tests");
        EXPECT_EQ(caption, Application->Title());
        EXPECT_EQ(icon, QMessageBox::Critical);
        EXPECT_EQ(buttons.size(), 1);
        EXPECT_EQ(standard, QMessageBox::Ok);
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(text, row.shown);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(ApplicationTest, FirstFormMadeIsTheMainFormAndClosingItEndsRun) {
    TFaultyForm* faulty = nullptr;
    ExpectExceptionMessage([&] { Application->CreateForm(faulty); },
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

    QTimer::singleShot(0, first, [first] { first->close(); });
    EXPECT_EQ(Application->Run(), 0);
    EXPECT_FALSE(first->isVisible());
}

} // namespace
