// Times a click of the main window's button on value files of 1e3 to 1e7
// records (a random walk around 11000): from Button1Click to a finished paint
// of Chart1 into an offscreen image, with the click's two parts (load: read,
// clear and appends; paint) as counters. In the same run it times a baseline
// that only reads the same file with read(2) in 64 KiB blocks and counts its
// LFs with memchr. The summary prints seconds, MB/s, the ratio of click to
// baseline, and the peak memory growth of one click with 1e7 records,
// measured in a fresh child process so that earlier runs cannot hide it.
//
// Usage: bench_click [benchmark options such as --benchmark_filter=...]

#include "bench/BenchDirectory.h"
#include "bench/BenchProbes.h"
#include "bench/RecordingReporter.h"
#include "bench/ValueFileGenerator.h"
#include "bench/WorkingDirectory.h"
#include "platform/forms/TApplication.h"
#include "ui/Unit1.h"
#include "valuefile/ReadValueFile.h"

#include <QImage>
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
                                     const WorkingDirectory here(file.directory);
                                     for (auto _ : state) {
                                         if (BaselineCountLineFeeds("output.csv") != file.records) {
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
                                     const WorkingDirectory here(file.directory);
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
    benchmark::RegisterBenchmark(
        name("Click").c_str(),
        [&file, &form, bytesProcessed](benchmark::State& state) {
            const WorkingDirectory here(file.directory);
            QImage image = ChartImage(form);
            double load = 0;
            double paint = 0;
            for (auto _ : state) {
                const Clock::time_point start = Clock::now();
                form.Button1Click(nullptr);
                const Clock::time_point loaded = Clock::now();
                Paint(form, image);
                load += Milliseconds(loaded - start);
                paint += Milliseconds(Clock::now() - loaded);
            }
            if (static_cast<std::size_t>(form.Series1->Count()) != file.records) {
                state.SkipWithError("wrong point count");
            }
            bytesProcessed(state);
            state.counters["load_ms"] = benchmark::Counter(load, benchmark::Counter::kAvgIterations);
            state.counters["paint_ms"] =
                benchmark::Counter(paint, benchmark::Counter::kAvgIterations);
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

/// The child's part: growth of the peak resident set over one click and
/// paint with the value file of `directory`, in bytes, printed to stdout.
int MeasurePeakGrowth(int argc, char** argv, const char* directory) {
    TApplication application(argc, argv);
    application.Initialize();
    TForm1* form = nullptr;
    application.CreateForm(form);
    QImage image = ChartImage(*form);
    // Everything but the click itself is in place: the window has painted
    // once, empty, and the image to paint into exists.
    Paint(*form, image);
    const WorkingDirectory here(directory);
    ResetPeakResident();
    const long before = PeakResidentKiB();
    form->Button1Click(nullptr);
    Paint(*form, image);
    const long after = PeakResidentKiB();
    std::printf("%ld %d\n", (after - before) * 1024, form->Series1->Count());
    return before < 0 || after < 0 ? 1 : 0;
}

/// Runs this executable again as a fresh process to measure the peak growth
/// of one click on `file`; returns bytes, or -1 on failure.
long PeakGrowthInChild(const ValueFile& file) {
    std::string command = "'";
    command += fs::read_symlink("/proc/self/exe").string();
    command += "' --peak-memory '";
    command += file.directory.string();
    command += "'";
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    long bytes = -1;
    int points = -1;
    if (pipe == nullptr || std::fscanf(pipe.get(), "%ld %d", &bytes, &points) != 2 ||
        static_cast<std::size_t>(points) != file.records) {
        return -1;
    }
    return bytes;
}

void PrintSummary(const std::vector<ValueFile>& files, const RecordingReporter& reporter) {
    std::printf("\n%-5s %7s %11s %13s %10s %10s %10s %10s %7s\n", "file", "MB", "baseline s",
                "baseline MB/s", "click s", "click MB/s", "load s", "paint s", "ratio");
    for (const ValueFile& file : files) {
        const double megabytes = static_cast<double>(file.bytes) / 1e6;
        const double baseline = reporter.Milliseconds("Baseline/" + file.label) / 1e3;
        const std::string click = "Click/" + file.label;
        const double seconds = reporter.Milliseconds(click) / 1e3;
        if (baseline <= 0 || seconds <= 0) {
            continue;
        }
        std::printf("%-5s %7.1f %11.4f %13.0f %10.4f %10.0f %10.4f %10.4f %6.2fx\n",
                    file.label.c_str(), megabytes, baseline, megabytes / baseline, seconds,
                    megabytes / seconds, reporter.Counter(click, "load_ms") / 1e3,
                    reporter.Counter(click, "paint_ms") / 1e3, seconds / baseline);
    }
    std::printf("\nratio: click-to-picture time / baseline time (target <= 6 at 1e7)\n"
                "load: Button1Click (read, clear, appends); paint: Chart1 into an image\n");
    const ValueFile& largest = files.back();
    const long growth = PeakGrowthInChild(largest);
    if (growth < 0) {
        std::printf("peak memory: could not be measured\n");
        return;
    }
    std::printf("peak memory growth of one click with %s records: %.1f MB, %.2f B/record "
                "(target <= 32)\n",
                largest.label.c_str(), static_cast<double>(growth) / 1e6,
                static_cast<double>(growth) / static_cast<double>(largest.records));
}

} // namespace

int main(int argc, char** argv) {
    // No display is needed: the chart paints into an image.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (argc == 3 && std::strcmp(argv[1], "--peak-memory") == 0) {
        int qtArgc = 1;
        return MeasurePeakGrowth(qtArgc, argv, argv[2]);
    }
    benchmark::Initialize(&argc, argv);
    TApplication application(argc, argv);
    application.Initialize();
    TForm1* form = nullptr;
    application.CreateForm(form);

    const BenchDirectory root("bench_click");
    std::vector<ValueFile> files;
    for (const auto& [records, label] :
         {std::pair<std::size_t, const char*>{1'000, "1e3"},
          {100'000, "1e5"},
          {1'000'000, "1e6"},
          {10'000'000, "1e7"}}) {
        const fs::path directory = root.Path() / label;
        fs::create_directory(directory);
        const std::uintmax_t bytes = ValueFileGenerator::Write(
            directory / "output.csv", records, ValueFileGenerator::LineEnd::Lf);
        files.push_back({label, records, directory, bytes});
    }
    for (const ValueFile& file : files) {
        RegisterBenchmarks(file, *form);
    }

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(files, reporter);
    benchmark::Shutdown();
    return 0;
}
