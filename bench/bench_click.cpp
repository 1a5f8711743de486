// Times a click of the main window's button on value files of 1e3 to 1e7
// records (a random walk around 11000): from Button1Click to a finished paint
// of Chart1 into an offscreen image, with the click's two parts (load: read
// and the series taking the list; paint) as counters. In the same run it times a baseline
// that only reads the same file with read(2) in 64 KiB blocks and counts its
// LFs with memchr. The summary prints seconds, MB/s and the ratio of click to
// baseline (and to a second baseline that counts the LFs by vector compares),
// then the time and peak memory growth of the first click with 1e7
// records in a fresh child process, so that earlier runs cannot hide either,
// and the time of the reader alone in such a process. The chart's share of
// the click, the same fill of Series1 as Button1Click's from a list already
// read and the paint after it, is timed apart as well, and so is the first
// paint after a click beside a repaint of the same view. The target's ratio
// is taken from clicks that take turns with baseline reads, the best call of
// each, so that a drift of the machine's speed strikes both alike.
//
// Usage: bench_click [benchmark options such as --benchmark_filter=...]

#include "bench/BenchProbes.h"
#include "bench/RecordingReporter.h"
#include "bench/ValueFileGenerator.h"
#include "platform/charts/TChart.h"
#include "platform/charts/TLineSeries.h"
#include "platform/forms/TApplication.h"
#include "platform/rtl/HugePages.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/WorkingDirectoryGuard.h"
#include "ui/Unit1.h"
#include "valuefile/ReadValueFile.h"

#include <QImage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct ValueFile {
    std::string label; // "1e7"
    std::size_t records;
    fs::path directory;   // holds output.csv
    std::uintmax_t bytes; // size of output.csv
};

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

/// The chart as a person would see it after the click, drawn into `image`.
void Paint(TForm1& form, QImage& image) {
    form.Chart1->render(&image);
}

QImage ChartImage(const TForm1& form) {
    return {form.Chart1->size(), QImage::Format_ARGB32_Premultiplied};
}

void RegisterBenchmarks(const ValueFile& file, TForm1& form) {
    const auto name = [&file](const char* what) {
        std::string text(what);
        text += '/';
        text += file.label;
        return text;
    };
    const auto bytesProcessed = [&file](benchmark::State& state) {
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                static_cast<std::int64_t>(file.bytes));
    };
    benchmark::RegisterBenchmark(name("Baseline").c_str(),
                                 [&file, bytesProcessed](benchmark::State& state) {
                                     const WorkingDirectoryGuard here(file.directory);
                                     for (auto _ : state) {
                                         if (BaselineCountLineFeeds("output.csv") != file.records) {
                                             state.SkipWithError("wrong record count");
                                         }
                                     }
                                     bytesProcessed(state);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // The same read with the LFs counted by vector compares: the second
    // baseline, the floor set by the copy out of the page cache.
    benchmark::RegisterBenchmark(name("VectorBaseline").c_str(),
                                 [&file, bytesProcessed](benchmark::State& state) {
                                     const WorkingDirectoryGuard here(file.directory);
                                     for (auto _ : state) {
                                         if (VectorBaselineCountLineFeeds("output.csv") !=
                                             file.records) {
                                             state.SkipWithError("wrong record count");
                                         }
                                     }
                                     bytesProcessed(state);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // The reader alone, to tell its share of the click from the chart's.
    benchmark::RegisterBenchmark(name("ReadValueFile").c_str(),
                                 [&file, bytesProcessed](benchmark::State& state) {
                                     const WorkingDirectoryGuard here(file.directory);
                                     for (auto _ : state) {
                                         const std::vector<std::int32_t> values = ReadValueFile();
                                         benchmark::DoNotOptimize(values.data());
                                         if (values.size() != file.records) {
                                             state.SkipWithError("wrong record count");
                                         }
                                     }
                                     bytesProcessed(state);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // What the click costs beyond the reader: the series filled as
    // Button1Click fills it, from a list read once, and the first paint.
    benchmark::RegisterBenchmark(
        name("ChartShare").c_str(),
        [&file, &form](benchmark::State& state) {
            const WorkingDirectoryGuard here(file.directory);
            const std::vector<std::int32_t> list = ReadValueFile();
            QImage image = ChartImage(form);
            TLineSeries& series = *form.Chart1->Series(0);
            double fill = 0;
            double paint = 0;
            for (auto _ : state) {
                // The series takes the list it is given: each fill gets a
                // fresh one, made as the reader makes its list and outside
                // the time, as each click reads one.
                state.PauseTiming();
                std::vector<std::int32_t> values;
                values.reserve(list.size());
                AdviseHugePages(values.data(), list.size() * sizeof(std::int32_t));
                values.assign(list.begin(), list.end());
                state.ResumeTiming();
                const Clock::time_point start = Clock::now();
                series.ReplaceWithValues(std::move(values), LoadedPointColor);
                const Clock::time_point filled = Clock::now();
                Paint(form, image);
                fill += Milliseconds(filled - start);
                paint += Milliseconds(Clock::now() - filled);
            }
            state.counters["fill_ms"] =
                benchmark::Counter(fill, benchmark::Counter::kAvgIterations);
            state.counters["paint_ms"] =
                benchmark::Counter(paint, benchmark::Counter::kAvgIterations);
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(
        name("Click").c_str(),
        [&file, &form, bytesProcessed](benchmark::State& state) {
            const WorkingDirectoryGuard here(file.directory);
            QImage image = ChartImage(form);
            // One click first, untimed: the series then has room for the
            // file, as for every click after the first, and the figure is
            // that of a click, not of the process's first touch of its
            // memory (the first click is timed in a fresh process below).
            form.Button1Click(nullptr);
            Paint(form, image);
            double load = 0;
            double paint = 0;
            // Each click takes turns with a baseline read, outside the
            // time, and the best of each is kept: a machine whose speed
            // drifts then slows both alike.
            double bestClick = 0;
            double bestBaseline = 0;
            const auto keepBest = [](double& best, double taken) {
                best = best == 0 ? taken : std::min(best, taken);
            };
            for (auto _ : state) {
                state.PauseTiming();
                const Clock::time_point read = Clock::now();
                if (BaselineCountLineFeeds("output.csv") != file.records) {
                    state.SkipWithError("wrong record count");
                }
                keepBest(bestBaseline, Milliseconds(Clock::now() - read));
                state.ResumeTiming();
                const Clock::time_point start = Clock::now();
                form.Button1Click(nullptr);
                const Clock::time_point loaded = Clock::now();
                Paint(form, image);
                const Clock::time_point painted = Clock::now();
                load += Milliseconds(loaded - start);
                paint += Milliseconds(painted - loaded);
                keepBest(bestClick, Milliseconds(painted - start));
            }
            state.counters["best_click_ms"] = bestClick;
            state.counters["best_base_ms"] = bestBaseline;
            if (static_cast<std::size_t>(form.Series1->Count()) != file.records) {
                state.SkipWithError("wrong point count");
            }
            bytesProcessed(state);
            state.counters["load_ms"] =
                benchmark::Counter(load, benchmark::Counter::kAvgIterations);
            state.counters["paint_ms"] =
                benchmark::Counter(paint, benchmark::Counter::kAvgIterations);
        })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2)
        ->UseRealTime();
}

/// The first paint after a click against a repaint of the same view: the
/// click makes the summaries of the new points, so that the first paint
/// costs what any other does.
void RegisterFirstPaint(const ValueFile& file, TForm1& form) {
    benchmark::RegisterBenchmark(("FirstPaint/" + file.label).c_str(),
                                 [&file, &form](benchmark::State& state) {
                                     const WorkingDirectoryGuard here(file.directory);
                                     QImage image = ChartImage(form);
                                     double first = 0;
                                     double repaint = 0;
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         form.Button1Click(nullptr);
                                         state.ResumeTiming();
                                         const Clock::time_point start = Clock::now();
                                         Paint(form, image);
                                         const Clock::time_point painted = Clock::now();
                                         Paint(form, image);
                                         first += Milliseconds(painted - start);
                                         repaint += Milliseconds(Clock::now() - painted);
                                     }
                                     state.counters["first_ms"] = benchmark::Counter(
                                         first, benchmark::Counter::kAvgIterations);
                                     state.counters["repaint_ms"] = benchmark::Counter(
                                         repaint, benchmark::Counter::kAvgIterations);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

void PrintFirstPaint(const std::vector<ValueFile>& files, const RecordingReporter& reporter) {
    std::printf("\n%-5s %13s %11s %7s\n", "file", "first paint s", "repaint s", "ratio");
    for (const ValueFile& file : files) {
        const std::string name = "FirstPaint/" + file.label;
        const double first = reporter.Counter(name, "first_ms") / 1e3;
        const double repaint = reporter.Counter(name, "repaint_ms") / 1e3;
        if (repaint > 0) {
            std::printf("%-5s %13.4f %11.4f %6.2fx\n", file.label.c_str(), first, repaint,
                        first / repaint);
        }
    }
    std::printf("the first paint after a load against a repaint of the same view "
                "(target <= 2 at 1e7)\n");
}

/// The child's part: growth of the peak resident set over one click and
/// paint with the value file of `directory`, in bytes, printed to stdout with
/// the points loaded and the click's time. A fresh process's first click also
/// pays for the first touch of all the memory it takes, which the repeated
/// clicks of the benchmark do not. With `readOnly` the same, for
/// ReadValueFile alone, so that the reader's share of the first click shows.
int MeasureFirstClick(int argc, char** argv, const char* directory, bool readOnly) {
    TApplication application(argc, argv);
    application.Initialize();
    TForm1* form = nullptr;
    application.CreateForm(form);
    QImage image = ChartImage(*form);
    // Everything but the click itself is in place: the window has painted
    // once, empty, and the image to paint into exists.
    Paint(*form, image);
    const WorkingDirectoryGuard here(directory);
    ResetPeakResident();
    const long before = PeakResidentKiB();
    const Clock::time_point start = Clock::now();
    std::size_t points = 0;
    if (readOnly) {
        const std::vector<std::int32_t> values = ReadValueFile();
        points = values.size();
    } else {
        form->Button1Click(nullptr);
        Paint(*form, image);
        points = static_cast<std::size_t>(form->Series1->Count());
    }
    const double seconds = Milliseconds(Clock::now() - start) / 1e3;
    const long after = PeakResidentKiB();
    std::printf("%ld %zu %.6f\n", (after - before) * 1024, points, seconds);
    return before < 0 || after < 0 ? 1 : 0;
}

struct FirstClick {
    long peakGrowth = -1; // bytes, -1 when not measured
    double seconds = 0;
};

/// Runs this executable again as a fresh process to measure the peak growth
/// and the time of its first click on `file` (or of the reader alone, with
/// `option` "--first-read").
FirstClick FirstClickInChild(const ValueFile& file, const char* option) {
    std::string command = "'";
    command += fs::read_symlink("/proc/self/exe").string();
    command += "' ";
    command += option;
    command += " '";
    command += file.directory.string();
    command += "'";
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    FirstClick click;
    std::size_t points = 0;
    if (pipe == nullptr ||
        std::fscanf(pipe.get(), "%ld %zu %lf", &click.peakGrowth, &points, &click.seconds) != 3 ||
        points != file.records) {
        return {};
    }
    return click;
}

/// The middle of `runs` fresh-process measurements, with the fastest and
/// slowest; the first touch of memory varies from run to run.
struct FirstClicks {
    FirstClick middle;
    double fastest = 0; // seconds
    double slowest = 0; // seconds
};

FirstClicks FirstClicksInChildren(const ValueFile& file, const char* option) {
    constexpr int Runs = 5;
    std::vector<FirstClick> runs;
    for (int run = 0; run < Runs; ++run) {
        const FirstClick click = FirstClickInChild(file, option);
        if (click.peakGrowth < 0) {
            return {};
        }
        runs.push_back(click);
    }
    std::sort(runs.begin(), runs.end(),
              [](const FirstClick& a, const FirstClick& b) { return a.seconds < b.seconds; });
    return {runs[runs.size() / 2], runs.front().seconds, runs.back().seconds};
}

void PrintSummary(const std::vector<ValueFile>& files, const RecordingReporter& reporter) {
    std::printf("\n%-5s %7s %11s %10s %7s %9s %9s %7s %9s %9s %7s\n", "file", "MB", "baseline s",
                "click s", "ratio", "vs vector", "reader s", "ratio", "fill s", "paint s", "ratio");
    for (const ValueFile& file : files) {
        const double megabytes = static_cast<double>(file.bytes) / 1e6;
        const double baseline = reporter.Milliseconds("Baseline/" + file.label) / 1e3;
        const double seconds = reporter.Milliseconds("Click/" + file.label) / 1e3;
        const double reader = reporter.Milliseconds("ReadValueFile/" + file.label) / 1e3;
        const std::string share = "ChartShare/" + file.label;
        const double chart = reporter.Milliseconds(share) / 1e3;
        if (baseline <= 0 || seconds <= 0) {
            continue;
        }
        const double vector = reporter.Milliseconds("VectorBaseline/" + file.label) / 1e3;
        std::printf("%-5s %7.1f %11.4f %10.4f %6.2fx %8.2fx %9.4f %6.2fx %9.4f %9.4f %6.2fx\n",
                    file.label.c_str(), megabytes, baseline, seconds, seconds / baseline,
                    vector > 0 ? seconds / vector : 0.0, reader, reader / baseline,
                    reporter.Counter(share, "fill_ms") / 1e3,
                    reporter.Counter(share, "paint_ms") / 1e3, chart / baseline);
    }
    std::printf("\nratios to the baseline: click to picture, the reader, and the chart's\n"
                "share (fill: Button1Click's ReplaceWithValues, the series taking the list\n"
                "and summing it up; paint: the first paint after it); each the mean of its\n"
                "own run\n"
                "vs vector: the click against the read with LFs counted by vector compares\n");
    std::printf("\nclick and baseline taking turns, the best call of each:\n");
    for (const ValueFile& file : files) {
        const std::string click = "Click/" + file.label;
        const double best = reporter.Counter(click, "best_click_ms") / 1e3;
        const double base = reporter.Counter(click, "best_base_ms") / 1e3;
        if (best > 0 && base > 0) {
            std::printf("  %-8s click %.4f s, baseline %.4f s, %.2fx%s\n", file.label.c_str(), best,
                        base, best / base, file.records >= 10'000'000 ? " (target <= 2)" : "");
        }
    }
    const ValueFile& largest = files.back();
    const double baseline = reporter.Milliseconds("Baseline/" + largest.label) / 1e3;
    const FirstClicks clicks = FirstClicksInChildren(largest, "--first-click");
    const FirstClicks reads = FirstClicksInChildren(largest, "--first-read");
    if (clicks.middle.peakGrowth < 0 || reads.middle.peakGrowth < 0 || baseline <= 0) {
        std::printf("first click in a fresh process: could not be measured\n");
        return;
    }
    std::printf("\nfirst click in a fresh process, %s records, median of 5 (fastest, slowest):\n",
                largest.label.c_str());
    const double vector = reporter.Milliseconds("VectorBaseline/" + largest.label) / 1e3;
    std::printf("  click to picture %.4f s (%.4f, %.4f), %.2fx the baseline (target <= 2.5), "
                "%.2fx the vector count\n",
                clicks.middle.seconds, clicks.fastest, clicks.slowest,
                clicks.middle.seconds / baseline,
                vector > 0 ? clicks.middle.seconds / vector : 0.0);
    std::printf("  of which ReadValueFile alone %.4f s (%.4f, %.4f), %.2fx the baseline, %.2fx "
                "the vector count\n",
                reads.middle.seconds, reads.fastest, reads.slowest, reads.middle.seconds / baseline,
                vector > 0 ? reads.middle.seconds / vector : 0.0);
    std::printf("peak memory growth of that click: %.1f MB, %.2f B/record (target <= 12)\n",
                static_cast<double>(clicks.middle.peakGrowth) / 1e6,
                static_cast<double>(clicks.middle.peakGrowth) /
                    static_cast<double>(largest.records));
}

} // namespace

int main(int argc, char** argv) {
    // No display is needed: the chart paints into an image.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (argc == 3 &&
        (std::strcmp(argv[1], "--first-click") == 0 || std::strcmp(argv[1], "--first-read") == 0)) {
        int qtArgc = 1;
        return MeasureFirstClick(qtArgc, argv, argv[2], std::strcmp(argv[1], "--first-read") == 0);
    }
    benchmark::Initialize(&argc, argv);
    TApplication application(argc, argv);
    application.Initialize();
    TForm1* form = nullptr;
    application.CreateForm(form);

    const TemporaryDirectory root("bench_click");
    std::vector<ValueFile> files;
    for (const auto& [records, label] : {std::pair<std::size_t, const char*>{1'000, "1e3"},
                                         {100'000, "1e5"},
                                         {1'000'000, "1e6"},
                                         {10'000'000, "1e7"}}) {
        const fs::path directory = root.Path() / label;
        fs::create_directory(directory);
        const std::uintmax_t bytes = ValueFileGenerator::Write(directory / "output.csv", records,
                                                               ValueFileGenerator::LineEnd::Lf);
        files.push_back({label, records, directory, bytes});
    }
    // Noise over the whole int32 range, the hardest file for the reader and
    // the chart alike, beside the walk of the same size (which stays last:
    // the first click in a fresh process is timed on it).
    {
        constexpr std::size_t records = 10'000'000;
        const fs::path directory = root.Path() / "1e7noise";
        fs::create_directory(directory);
        const ValueFileGenerator::Kind noise{"noise", ValueFileGenerator::Values::Noise};
        const std::uintmax_t bytes =
            ValueFileGenerator::Write(directory / "output.csv", records, noise);
        files.insert(files.end() - 1, {"1e7noise", records, directory, bytes});
    }
    for (const ValueFile& file : files) {
        RegisterBenchmarks(file, *form);
        RegisterFirstPaint(file, *form);
    }

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(files, reporter);
    PrintFirstPaint(files, reporter);
    benchmark::Shutdown();
    return 0;
}
