#include "platform/forms/TApplication.h"

#include "platform/forms/DisplayText.h"
#include "platform/forms/ErrorBox.h"
#include "platform/rtl/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <new>
#include <string_view>

TApplication* Application = nullptr;

namespace {

// Enough for the first "Out of memory." box of the process, which loads its
// icon and style besides the dialog itself, with room to spare.
constexpr std::size_t reserveBytes = std::size_t{8} << 20U;

// Under Wayland a window cannot place itself, so Form1 would not open at its
// designed place and would wear Qt's drawn frame instead of the desktop's.
// Where an X server is there as well (Xwayland on a Wayland desktop), run on
// it. The list lets Qt go on to Wayland when DISPLAY names a server that does
// not answer. A platform the user chose always stands. This must happen
// before QApplication is made, the only time Qt reads the variable.
void PreferX11() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    }
}

// Qt takes options of its own from the command line it is given (-geometry,
// -style, -qwindowtitle, -platform, ...), each of which would change the
// window. The program reads no command line, so Qt is handed the program's
// name alone; it keeps this vector for the life of the application.
int qtArgumentCount = 1;
std::array<char*, 2> qtArguments{};

// Qt does not survive running out of memory while it starts: a plugin, a
// font or a glyph that cannot be loaded ends the program in a crash. So the
// program starts only where there is room for all of its start-up, the
// reserve for the out-of-memory box included; else it says so and ends.
constexpr std::size_t startUpBytes = std::size_t{24} << 20U;

void RequireRoomToStart() {
    if (!MemoryReserve::RoomFor(startUpBytes + reserveBytes)) {
        throw std::bad_alloc();
    }
}

// Everything that must come before QApplication is made, ending with the
// command line Qt is handed.
char** BeforeQt(int argc, char** argv) {
    RequireRoomToStart();
    PreferX11();
    static char unnamed[] = "valuechart";
    qtArgumentCount = 1;
    qtArguments = {argc > 0 && argv[0] != nullptr ? argv[0] : unnamed, nullptr};
    return qtArguments.data();
}

// The program's icon, when it links one in: the task bar shows it for every
// window, as the desktop menu shows the same picture for the entry.
constexpr auto iconResource = ":/application/icon.svg";

// Takes the reserve back when the box has closed, however it closes.
class ReserveBack {
public:
    explicit ReserveBack(MemoryReserve& reserve) : reserve_(reserve) {}
    ~ReserveBack() { reserve_.Restore(); }
    ReserveBack(const ReserveBack&) = delete;
    ReserveBack& operator=(const ReserveBack&) = delete;
    ReserveBack(ReserveBack&&) = delete;
    ReserveBack& operator=(ReserveBack&&) = delete;

private:
    MemoryReserve& reserve_;
};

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
    : QApplication(qtArgumentCount, BeforeQt(argc, argv)), reserve_(reserveBytes),
      outOfMemoryText_(ErrorBoxText(MessageOf(std::bad_alloc()))),
      title_(TitleFromFileName(QFileInfo(applicationFilePath()).fileName())) {
    Application = this;
}

TApplication::~TApplication() {
    // Forms are widgets and must go while QApplication is still whole.
    forms_.clear();
    Application = nullptr;
}

void TApplication::Initialize() {
    const QString fileName = QFileInfo(applicationFilePath()).fileName();
    title_ = TitleFromFileName(fileName);
    // Window managers match windows to the desktop entry named after the
    // executable, and take its icon and name from there.
    setDesktopFileName(fileName.section(QLatin1Char('.'), 0, 0));
    if (QFile::exists(QString::fromLatin1(iconResource))) {
        setWindowIcon(QIcon(QString::fromLatin1(iconResource)));
    }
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
    const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
    if (outOfMemory) {
        reserve_.Release();
    }
    const ReserveBack back(reserve_);
    QWidget* const parent = mainForm_ != nullptr && mainForm_->isVisible() ? mainForm_ : nullptr;
    ErrorBox box(title_, outOfMemory ? outOfMemoryText_ : ErrorBoxText(MessageOf(error)), parent);
    box.exec();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Our own handlers stop what they raise; this is Qt's code finding
        // no memory. A box from here could come back through this very
        // event (a paint, a timer) and fail again.
        return true;
    }
}
