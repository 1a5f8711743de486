// Times repaints of the main window's chart after a click loaded 1e4 and 1e7
// records (a random walk around 11000): the whole series in view, a view
// zoomed to 1 % of the x range, and each of the 8 frames of the animated zoom
// between the two, as the chart's own zoom shows them. The summary prints
// each view's time at both sizes and the ratio 1e7 / 1e4.
//
// Usage: bench_repaint [benchmark options such as --benchmark_filter=...]

#include "bench/RecordingReporter.h"
#include "bench/ValueFileGenerator.h"
#include "platform/charts/math/AxisRange.h"
#include "platform/charts/math/ChartTransform.h"
#include "platform/forms/TApplication.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/WorkingDirectoryGuard.h"
#include "ui/Unit1.h"

#include <QCoreApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The part of the plot's width the zoomed view shows.
constexpr double ZoomedShare = 0.01;

/// Both axis ranges of one view.
struct View {
    AxisRange X;
    AxisRange Y;
};

/// A window loaded with one value file, and the views its chart shows: the
/// whole series, and each frame of an animated zoom to 1 % of the x range.
struct LoadedChart {
    std::string label; // "1e7"
    std::size_t records = 0;
    std::unique_ptr<TForm1> form;
    std::vector<View> zoomFrames;
};

void ShowView(TChart& chart, const View* view) {
    if (view == nullptr) {
        chart.LeftAxis()->SetAutomatic(true);
        chart.BottomAxis()->SetAutomatic(true);
        return;
    }
    chart.BottomAxis()->SetMinMax(view->X.Min, view->X.Max);
    chart.LeftAxis()->SetMinMax(view->Y.Min, view->Y.Max);
}

/// Zooms `chart` with its own animated zoom to a band of ZoomedShare of the
/// plot's width around its middle, over its whole height, and returns the
/// views of the animation's frames; the chart is back at the whole series
/// afterwards.
std::vector<View> RecordZoomFrames(TChart& chart) {
    std::vector<View> frames;
    const QMetaObject::Connection recording =
        QObject::connect(&chart, &TChart::ViewChanged, [&chart, &frames] {
            const ChartTransform view = chart.Transform();
            frames.push_back({view.XRange(), view.YRange()});
        });
    const QRectF plot = chart.Transform().PlotRect();
    const double width = ZoomedShare * plot.width();
    chart.ZoomRect(QRectF(plot.center().x() - width / 2, plot.top(), width, plot.height()));
    while (chart.Animating()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QObject::disconnect(recording);
    ShowView(chart, nullptr);
    return frames;
}

LoadedChart Load(const fs::path& root, const char* label, std::size_t records) {
    const fs::path directory = root / label;
    fs::create_directory(directory);
    ValueFileGenerator::Write(directory / "output.csv", records, ValueFileGenerator::LineEnd::Lf);
    LoadedChart loaded{label, records, std::make_unique<TForm1>(), {}};
    loaded.form->show();
    const WorkingDirectoryGuard here(directory);
    loaded.form->Button1Click(nullptr);
    if (static_cast<std::size_t>(loaded.form->Series1->Count()) != records) {
        throw std::runtime_error("the click did not load every record");
    }
    loaded.zoomFrames = RecordZoomFrames(*loaded.form->Chart1);
    return loaded;
}

std::string Name(const std::string& view, const LoadedChart& chart) {
    std::string name = "Repaint/";
    name += view;
    name += '/';
    name += chart.label;
    return name;
}

std::string FrameName(std::size_t frame) {
    return "ZoomFrame" + std::to_string(frame + 1);
}

void RegisterRepaint(const std::string& view, LoadedChart& chart, const View* shown) {
    benchmark::RegisterBenchmark(Name(view, chart).c_str(),
                                 [&chart, shown](benchmark::State& state) {
                                     TChart& widget = *chart.form->Chart1;
                                     ShowView(widget, shown);
                                     QImage image(widget.size(),
                                                  QImage::Format_ARGB32_Premultiplied);
                                     // The first paint after a change of view
                                     // is what the animation shows; later ones
                                     // paint the same.
                                     widget.render(&image);
                                     for (auto _ : state) {
                                         widget.render(&image);
                                     }
                                     ShowView(widget, nullptr);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

void RegisterBenchmarks(LoadedChart& chart) {
    RegisterRepaint("Full", chart, nullptr);
    RegisterRepaint("Zoomed1Percent", chart, &chart.zoomFrames.back());
    for (std::size_t frame = 0; frame < chart.zoomFrames.size(); ++frame) {
        RegisterRepaint(FrameName(frame), chart, &chart.zoomFrames[frame]);
    }
}

void PrintSummary(const LoadedChart& small, const LoadedChart& large,
                  const RecordingReporter& reporter) {
    std::printf("\n%-16s %12s %12s %8s\n", "view", "1e4 ms", "1e7 ms", "ratio");
    std::vector<std::string> views = {"Full", "Zoomed1Percent"};
    for (std::size_t frame = 0; frame < large.zoomFrames.size(); ++frame) {
        views.push_back(FrameName(frame));
    }
    for (const std::string& view : views) {
        const double smallMs = reporter.Milliseconds(Name(view, small));
        const double largeMs = reporter.Milliseconds(Name(view, large));
        if (smallMs <= 0 || largeMs <= 0) {
            continue;
        }
        std::printf("%-16s %12.3f %12.3f %7.2fx\n", view.c_str(), smallMs, largeMs,
                    largeMs / smallMs);
    }
    std::printf("\nratio: repaint time at 1e7 points / at 1e4 points, same view (target <= 3)\n"
                "Zoomed1Percent: 1 %% of the x range; ZoomFrameN: frame N of the chart's "
                "animated zoom from the whole series to it\n");
}

} // namespace

int main(int argc, char** argv) {
    // No display is needed: the chart paints into an image.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    benchmark::Initialize(&argc, argv);
    TApplication application(argc, argv);
    application.Initialize();

    const TemporaryDirectory root("bench_repaint");
    LoadedChart small = Load(root.Path(), "1e4", 10'000);
    LoadedChart large = Load(root.Path(), "1e7", 10'000'000);
    if (small.zoomFrames.empty() || small.zoomFrames.size() != large.zoomFrames.size()) {
        std::fprintf(stderr, "bench_repaint: the zoom did not animate\n");
        return 1;
    }
    RegisterBenchmarks(small);
    RegisterBenchmarks(large);

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(small, large, reporter);
    benchmark::Shutdown();
    return 0;
}
