// Times repaints of the main window's chart after a click loaded 1e4 records
// of a random walk around 11000, and 1e7 records of each of five shapes: the
// walk, noise over the whole int32 range, isolated spikes (+-2e9 every 997th
// point), a sawtooth and a constant. Each is painted with the whole series in
// view, zoomed to 1 % of the x range, and in each of the 8 frames of the
// animated zoom between the two, as the chart's own zoom shows them. The
// summary prints each view's time and its ratio to the full view of the 1e4
// walk in the same run (the median of its timings spread over the run);
// then, for the full view at 1e7 points, the marker cover alone and a build
// of the summary pyramid over the loaded points (as the first paint after a
// load makes it), with the pyramid's bytes per point. Run without options,
// each timing is the median of seven short runs shuffled among the others'.
//
// Usage: bench_repaint [benchmark options such as --benchmark_filter=...]
//        bench_repaint --hashes   prints a hash of each view's picture instead
//                                 of timing, to tell that a change of the
//                                 drawing code left every picture as it was

#include "bench/RecordingReporter.h"
#include "bench/ValueFileGenerator.h"
#include "platform/charts/TLineSeries.h"
#include "platform/charts/density/MarkerCover.h"
#include "platform/charts/density/SummaryPyramid.h"
#include "platform/charts/math/AxisRange.h"
#include "platform/charts/math/ChartTransform.h"
#include "platform/forms/TApplication.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/WorkingDirectoryGuard.h"
#include "ui/Unit1.h"

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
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

enum class Shape { Walk, Noise, Spikes, Sawtooth, Constant };

const char* ShapeName(Shape shape) {
    switch (shape) {
    case Shape::Walk:
        return "walk";
    case Shape::Noise:
        return "noise";
    case Shape::Spikes:
        return "spikes";
    case Shape::Sawtooth:
        return "sawtooth";
    case Shape::Constant:
        return "constant";
    }
    return "";
}

/// Writes `records` values of `shape` (other than the walk) to `path`.
void WriteShape(const fs::path& path, std::size_t records, Shape shape) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::mt19937 random(5);
    std::uniform_int_distribution<std::int32_t> noise(INT32_MIN, INT32_MAX);
    std::string chunk;
    for (std::size_t i = 0; i < records; ++i) {
        std::int64_t value = 11000;
        switch (shape) {
        case Shape::Noise:
            value = noise(random);
            break;
        case Shape::Spikes:
            value = i % 997 == 0 ? ((i / 997) % 2 == 0 ? 2'000'000'000 : -2'000'000'000) : 11000;
            break;
        case Shape::Sawtooth:
            value = static_cast<std::int64_t>(i % 1000) * 100;
            break;
        case Shape::Walk:
        case Shape::Constant:
            break;
        }
        std::array<char, 24> digits{};
        char* const end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
        chunk.append(digits.data(), end);
        chunk += '\n';
        if (chunk.size() >= (std::size_t{1} << 20U)) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            chunk.clear();
        }
    }
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

LoadedChart Load(const fs::path& root, const char* size, std::size_t records, Shape shape) {
    const std::string label = std::string(ShapeName(shape)) + "/" + size;
    const fs::path directory = root / (std::string(ShapeName(shape)) + "-" + size);
    fs::create_directory(directory);
    if (shape == Shape::Walk) {
        ValueFileGenerator::Write(directory / "output.csv", records,
                                  ValueFileGenerator::LineEnd::Lf);
    } else {
        WriteShape(directory / "output.csv", records, shape);
    }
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

void RegisterRepaint(const std::string& name, LoadedChart& chart, const View* shown) {
    benchmark::RegisterBenchmark(name.c_str(),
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

// The parts of the full view's repaint that follow the number of points: the
// marker cover of the whole series, and the summary it reads, built anew.
void RegisterParts(LoadedChart& chart, double& bytesPerPoint) {
    benchmark::RegisterBenchmark(("Cover/Full/" + chart.label).c_str(),
                                 [&chart](benchmark::State& state) {
                                     TChart& widget = *chart.form->Chart1;
                                     ShowView(widget, nullptr);
                                     QImage image(widget.size(),
                                                  QImage::Format_ARGB32_Premultiplied);
                                     widget.render(&image); // brings the summary up to date
                                     const SeriesData data = chart.form->Series1->Data();
                                     const ChartTransform view = widget.Transform();
                                     for (auto _ : state) {
                                         const MarkerCover cover(data, view);
                                         benchmark::DoNotOptimize(cover.KeptCentres().data());
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("SummaryBuild/" + chart.label).c_str(),
                                 [&chart, &bytesPerPoint](benchmark::State& state) {
                                     const SeriesData data = chart.form->Series1->Data();
                                     SummaryPyramid pyramid;
                                     for (auto _ : state) {
                                         pyramid.Build(data.Y, data.Colors);
                                         benchmark::DoNotOptimize(pyramid.Levels());
                                     }
                                     bytesPerPoint = static_cast<double>(pyramid.MemoryBytes()) /
                                                     static_cast<double>(data.Y.size());
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

void RegisterBenchmarks(LoadedChart& chart) {
    RegisterRepaint(Name("Full", chart), chart, nullptr);
    RegisterRepaint(Name("Zoomed1Percent", chart), chart, &chart.zoomFrames.back());
    for (std::size_t frame = 0; frame < chart.zoomFrames.size(); ++frame) {
        RegisterRepaint(Name(FrameName(frame), chart), chart, &chart.zoomFrames[frame]);
    }
}

// The reference, the full view of the 1e4 walk, is timed again after each
// shape's views: on a shared host one timing of it can be off by half, and
// every ratio with it. The summary divides by the median of all of them.

std::string ReferenceName(std::size_t timing) {
    return "Reference/" + std::to_string(timing + 1);
}

// The median of the reference's timings, and the least and greatest.
struct ReferenceTime {
    double Median = 0;
    double Least = 0;
    double Greatest = 0;
};

ReferenceTime MeasuredReference(const LoadedChart& small, const RecordingReporter& reporter) {
    std::vector<double> times = {reporter.Milliseconds(Name("Full", small))};
    for (std::size_t timing = 0; reporter.Milliseconds(ReferenceName(timing)) > 0; ++timing) {
        times.push_back(reporter.Milliseconds(ReferenceName(timing)));
    }
    std::erase_if(times, [](double ms) { return ms <= 0; });
    if (times.empty()) {
        return {};
    }
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    const double median =
        times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    return {median, times.front(), times.back()};
}

// FNV-1a over the picture's pixels, row by row.
std::uint64_t PictureHash(const QImage& image) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (int row = 0; row < image.height(); ++row) {
        const auto* bytes = image.constScanLine(row);
        const auto count = static_cast<std::size_t>(image.width()) * 4;
        for (std::size_t i = 0; i < count; ++i) {
            hash = (hash ^ bytes[i]) * 1099511628211ULL;
        }
    }
    return hash;
}

void PrintHashes(const LoadedChart& chart) {
    TChart& widget = *chart.form->Chart1;
    std::vector<std::pair<std::string, const View*>> views = {
        {"Full", nullptr}, {"Zoomed1Percent", &chart.zoomFrames.back()}};
    for (std::size_t frame = 0; frame < chart.zoomFrames.size(); ++frame) {
        views.emplace_back(FrameName(frame), &chart.zoomFrames[frame]);
    }
    for (const auto& [name, shown] : views) {
        ShowView(widget, shown);
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        widget.render(&image);
        std::printf("%-40s %016llx\n", Name(name, chart).c_str(),
                    static_cast<unsigned long long>(PictureHash(image)));
    }
    ShowView(widget, nullptr);
}

void PrintSummary(const LoadedChart& small, const std::vector<LoadedChart>& large,
                  const std::vector<double>& bytesPerPoint, const RecordingReporter& reporter) {
    const ReferenceTime measured = MeasuredReference(small, reporter);
    const double reference = measured.Median;
    if (reference <= 0) {
        return;
    }
    std::vector<std::string> views = {"Full", "Zoomed1Percent"};
    for (std::size_t frame = 0; frame < small.zoomFrames.size(); ++frame) {
        views.push_back(FrameName(frame));
    }
    std::printf("\nfull view of the 1e4 walk: %.3f ms, the median of its timings across the run "
                "(%.3f to %.3f ms)\n\n%-16s",
                reference, measured.Least, measured.Greatest, "1e7 ms (ratio)");
    for (const LoadedChart& chart : large) {
        std::printf(" %18s", chart.label.c_str());
    }
    std::printf("\n");
    double worst = 0;
    for (const std::string& view : views) {
        std::printf("%-16s", view.c_str());
        for (const LoadedChart& chart : large) {
            const double ms = reporter.Milliseconds(Name(view, chart));
            worst = std::max(worst, ms / reference);
            std::printf(" %9.3f (%5.2fx)", ms, ms / reference);
        }
        std::printf("\n");
    }
    std::printf("\nratio: repaint time at 1e7 points / full view of the 1e4 walk, same run "
                "(target <= 2); worst %.2fx\n"
                "Zoomed1Percent: 1 %% of the x range; ZoomFrameN: frame N of the chart's "
                "animated zoom from the whole series to it\n",
                worst);
    std::printf("\n%-16s", "full view, 1e7");
    for (const LoadedChart& chart : large) {
        std::printf(" %18s", chart.label.c_str());
    }
    std::printf("\n%-16s", "cover ms");
    for (const LoadedChart& chart : large) {
        std::printf(" %18.3f", reporter.Milliseconds("Cover/Full/" + chart.label));
    }
    std::printf("\n%-16s", "summary ms");
    for (const LoadedChart& chart : large) {
        std::printf(" %18.3f", reporter.Milliseconds("SummaryBuild/" + chart.label));
    }
    std::printf("\n%-16s", "summary B/pt");
    for (const double bytes : bytesPerPoint) {
        std::printf(" %18.3f", bytes);
    }
    std::printf("\n\ncover: the marker picture of the whole series alone; summary: the "
                "summary pyramid built over the loaded points, and its bytes per point\n");
}

} // namespace

int main(int argc, char** argv) {
    // No display is needed: the chart paints into an image.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const bool hashes = argc > 1 && std::string(argv[argc - 1]) == "--hashes";
    if (hashes) {
        --argc;
    }
    std::vector<char*> arguments(argv, argv + argc);
    // Without options of its own, each view is timed in seven short runs
    // shuffled among every other view's and the reference's, and the median
    // taken: on a shared host the machine's speed drifts over seconds, and a
    // view timed in one long run inherits whatever the host did meanwhile.
    std::array<char, 32> repetitions{"--benchmark_repetitions=7"};
    std::array<char, 48> interleaving{"--benchmark_enable_random_interleaving=true"};
    std::array<char, 48> aggregatesOnly{"--benchmark_report_aggregates_only=true"};
    std::array<char, 32> minTime{"--benchmark_min_time=0.1"};
    if (std::none_of(arguments.begin() + 1, arguments.end(), [](const char* argument) {
            return std::string_view(argument).starts_with("--benchmark_");
        })) {
        arguments.insert(arguments.end(), {repetitions.data(), interleaving.data(),
                                           aggregatesOnly.data(), minTime.data()});
    }
    argc = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    TApplication application(argc, argv);
    application.Initialize();

    const TemporaryDirectory root("bench_repaint");
    LoadedChart small = Load(root.Path(), "1e4", 10'000, Shape::Walk);
    std::vector<LoadedChart> large;
    for (const Shape shape :
         {Shape::Walk, Shape::Noise, Shape::Spikes, Shape::Sawtooth, Shape::Constant}) {
        large.push_back(Load(root.Path(), "1e7", 10'000'000, shape));
        if (large.back().zoomFrames.size() != small.zoomFrames.size()) {
            std::fprintf(stderr, "bench_repaint: the zoom did not animate\n");
            return 1;
        }
    }
    if (small.zoomFrames.empty()) {
        std::fprintf(stderr, "bench_repaint: the zoom did not animate\n");
        return 1;
    }
    if (hashes) {
        PrintHashes(small);
        for (const LoadedChart& chart : large) {
            PrintHashes(chart);
        }
        return 0;
    }
    RegisterBenchmarks(small);
    for (std::size_t i = 0; i < large.size(); ++i) {
        RegisterBenchmarks(large[i]);
        RegisterRepaint(ReferenceName(i), small, nullptr);
    }
    RegisterRepaint(ReferenceName(large.size()), small, nullptr);
    std::vector<double> bytesPerPoint(large.size(), 0);
    for (std::size_t i = 0; i < large.size(); ++i) {
        RegisterParts(large[i], bytesPerPoint[i]);
    }

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(small, large, bytesPerPoint, reporter);
    benchmark::Shutdown();
    return 0;
}
