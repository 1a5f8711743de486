// The program's window with its address space cut short, as a user of a
// machine that is low on memory meets it. Clicks once in GOOD, then lowers
// the limit of the address space to what the process maps now plus MARGIN
// bytes (no change when MARGIN is "none", for a limit set from outside), clicks
// in LARGE, lifts the limit again and clicks in LARGE once more. Prints one
// line,
//   first=F errors=E kind=K size=Z second=S same=M grown=G seconds=D third=T
// F, S and T the points of Series1 after each click, E the errors that reached
// the application, K "bad_alloc" when the last one was a failed allocation,
// "convert" for a conversion failure, Z the size of that error's message, M 1
// when Series1 after the second click is point for point what it was before,
// G how many KiB the resident set grew over that click, D its seconds.

#include "platform/forms/TApplication.h"
#include "platform/rtl/EConvertError.h"
#include "ui/Unit1.h"

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

/// The field `name` of /proc/self/status, in KiB.
long StatusKiB(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(name + ":")) {
            return std::strtol(line.c_str() + name.size() + 1, nullptr, 10);
        }
    }
    return -1;
}

struct Point {
    double x;
    double y;
    bool operator==(const Point&) const = default;
};

std::vector<Point> Points(const TLineSeries& series) {
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(series.Count()));
    for (int i = 0; i < series.Count(); ++i) {
        points.push_back({series.XValue(i), series.YValue(i)});
    }
    return points;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: reliability_address_space_probe GOOD LARGE MARGIN\n";
        return 2;
    }
    const std::filesystem::path good = argv[1];
    const std::filesystem::path large = argv[2];
    const std::string margin = argv[3];
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TApplication application(argc, argv);
    Application->Initialize();
    int errors = 0;
    std::string kind = "none";
    std::size_t size = 0;
    Application->OnException = [&errors, &kind, &size](QObject*, const std::exception& error) {
        ++errors;
        const auto* const convert = dynamic_cast<const EConvertError*>(&error);
        kind = dynamic_cast<const std::bad_alloc*>(&error) != nullptr ? "bad_alloc"
               : convert != nullptr                                   ? "convert"
                                                                      : "other";
        size = convert != nullptr ? convert->Message().size() : 0;
    };

    TForm1 form;
    std::filesystem::current_path(good);
    form.Button1->click();
    const std::vector<Point> before = Points(*form.Series1);
    std::filesystem::current_path(large);

    rlimit saved{};
    ::getrlimit(RLIMIT_AS, &saved);
    if (margin != "none") {
        rlimit lowered = saved;
        lowered.rlim_cur = static_cast<rlim_t>(StatusKiB("VmSize")) * 1024 + std::stoull(margin);
        if (::setrlimit(RLIMIT_AS, &lowered) != 0) {
            std::cerr << "cannot lower the address space limit\n";
            return 1;
        }
    }
    const long resident = StatusKiB("VmRSS");
    const auto started = std::chrono::steady_clock::now();
    form.Button1->click();
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
    const long grown = StatusKiB("VmRSS") - resident;
    const bool same = Points(*form.Series1) == before;
    const int second = form.Series1->Count();
    if (margin != "none") {
        ::setrlimit(RLIMIT_AS, &saved);
    }
    std::cout << "first=" << before.size() << " errors=" << errors << " kind=" << kind
              << " size=" << size << " second=" << second << " same=" << (same ? 1 : 0)
              << " grown=" << grown << " seconds=" << seconds.count() << std::flush;
    form.Button1->click();
    std::cout << " third=" << form.Series1->Count() << '\n';
    return 0;
}
