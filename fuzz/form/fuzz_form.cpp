// Builds the main window from arbitrary bytes taken as its description. Every
// input must end in one of two ways: the Exception of a clear start-up error,
// whose message names the key path of the fault, or a working form, every
// field bound, that takes points and paints them. Anything else (another
// exception type, a crash, a sanitizer report, a hang) is a finding.

#include "platform/charts/TChart.h"
#include "platform/charts/TLineSeries.h"
#include "platform/forms/TApplication.h"
#include "platform/rtl/Exception.h"
#include "ui/Unit1.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_form: %s\n", what);
    std::abort();
}

// The window's geometry comes from the description too; painting at a fixed
// small size keeps a fuzzed Width of millions from being a memory test.
constexpr int PaintWidth = 320;
constexpr int PaintHeight = 240;

void ExpectWorking(TForm1& form) {
    if (form.Chart1 == nullptr || form.Series1 == nullptr || form.Series2 == nullptr ||
        form.Series3 == nullptr || form.Series4 == nullptr || form.Series5 == nullptr ||
        form.Series6 == nullptr || form.Button1 == nullptr) {
        Fail("a form was made with a field left unbound");
    }
    TChart& chart = *form.Chart1;
    for (int i = 0; i < chart.SeriesCount(); ++i) {
        TLineSeries& series = *chart.Series(i);
        series.AddXY(0, 5, {}, LoadedPointColor);
        series.AddXY(1, -7, {}, LoadedPointColor);
        series.AddXY(2, 6);
    }
    chart.resize(PaintWidth, PaintHeight);
    QImage image(PaintWidth, PaintHeight, QImage::Format_ARGB32_Premultiplied);
    chart.render(&image);
    form.Button1->render(&image);
}

} // namespace

// libFuzzer looks for leaks after every input that allocated more than it
// freed, and reports every unreachable block it finds then, not only that
// input's. fontconfig, on the first font Qt matches, keeps 288 bytes (malloc
// at libfontconfig.so.1+0x23431 and calloc at +0x23bfc, no frame of ours or
// Qt's above them) where LeakSanitizer cannot see a pointer to them; it frees
// them when Qt's font database goes at exit, so the test suite's exit-time
// check never sees them. Without this every run would stop at its first input.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt takes its own options out of the arguments it is given; libFuzzer's
    // stay untouched in a list of their own.
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    static TApplication application(qtArgc, qtArgv);
    Application->Initialize();
    // Nothing here clicks, but a fuzzed form could still raise from a handler;
    // a modal box would wait for ever.
    Application->OnException = [](QObject*, const std::exception&) {
    };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray description(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        TForm1 form(description, nullptr);
        ExpectWorking(form);
    } catch (const Exception& error) {
        if (error.Message().find(": ") == std::string::npos) {
            Fail("a start-up error that names no key path");
        }
    }
    // Widgets the reader made and dropped go with the next event loop pass;
    // there is none here, so they go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
