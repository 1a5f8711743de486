#include "platform/forms/TApplication.h"

#include "platform/forms/DisplayText.h"
#include "platform/rtl/Exception.h"

#include <QFileInfo>
#include <QMessageBox>
#include <new>
#include <string_view>

TApplication* Application = nullptr;

namespace {

// The text an error box shows for `error`.
std::string_view MessageOf(const std::exception& error) {
    // Our own errors may carry NUL bytes from a record; what() would stop at
    // the first of them.
    if (const auto* const own = dynamic_cast<const Exception*>(&error)) {
        return own->Message();
    }
    // A failed allocation says what it means to a user.
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        return "Out of memory";
    }
    return error.what();
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      title_(TitleFromFileName(QFileInfo(applicationFilePath()).fileName())) {
    Application = this;
}

TApplication::~TApplication() {
    // Forms are widgets and must go while QApplication is still whole.
    forms_.clear();
    Application = nullptr;
}

void TApplication::Initialize() {
    title_ = TitleFromFileName(QFileInfo(applicationFilePath()).fileName());
    setQuitOnLastWindowClosed(true);
}

int TApplication::Run() {
    if (mainForm_ == nullptr) {
        return 0;
    }
    return exec();
}

void TApplication::HandleException(QObject* sender, const std::exception& error) {
    if (OnException) {
        OnException(sender, error);
    } else {
        ShowException(error);
    }
}

void TApplication::ShowException(const std::exception& error) {
    const std::string_view message = MessageOf(error);
    QWidget* const parent = mainForm_ != nullptr && mainForm_->isVisible() ? mainForm_ : nullptr;
    QMessageBox box(QMessageBox::Critical, title_, ErrorBoxText(message), QMessageBox::Ok, parent);
    // A record holding "<b>" must show as those three characters.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
