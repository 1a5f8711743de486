#include "platform/forms/TApplication.h"

#include "platform/forms/DisplayText.h"
#include "platform/rtl/Exception.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QtGlobal>
#include <string_view>

TApplication* Application = nullptr;

namespace {

// Under Wayland a window cannot place itself, so Form1 would not open at its
// designed place and would wear Qt's drawn frame instead of the desktop's.
// Where an X server is there as well (Xwayland on a Wayland desktop), run on
// it. The list lets Qt go on to Wayland when DISPLAY names a server that does
// not answer. A platform the user chose always stands. This must happen
// before QApplication is made, the only time Qt reads the variable.
int& PreferX11(int& argc) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    }
    return argc;
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(PreferX11(argc), argv),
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
    // Our own errors may carry NUL bytes from a record; what() would stop at
    // the first of them.
    const auto* const own = dynamic_cast<const Exception*>(&error);
    const std::string_view message =
        own != nullptr ? std::string_view(own->Message()) : std::string_view(error.what());
    QWidget* const parent = mainForm_ != nullptr && mainForm_->isVisible() ? mainForm_ : nullptr;
    QMessageBox box(QMessageBox::Critical, title_, ErrorBoxText(message), QMessageBox::Ok, parent);
    // A record holding "<b>" must show as those three characters.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
