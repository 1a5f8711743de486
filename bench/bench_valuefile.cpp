// Times ReadValueFile and its counting pass on value files of 1e7 records of
// every kind ValueFileGenerator::ReaderKinds names (walks of either sign,
// int32 noise, nine- and ten-digit numbers, CR LF, lines led by spaces, `$`
// hexadecimal) against two baselines that only read the same file with
// read(2) in 64 KiB blocks: one counts its LFs with one memchr per line, the
// other with vector compares over each block. The four take turns, nine rounds
// of one call each, and the summary prints the best call of each, the ratios of
// the reader's and the counting pass's times to the baselines with the worst
// of each, and the reader's peak memory growth per record, measured in a
// fresh child process.
//
// Usage: bench_valuefile [benchmark options such as --benchmark_filter=...]

#include "bench/BenchProbes.h"
#include "bench/RecordingReporter.h"
#include "bench/ValueFileGenerator.h"
#include "platform/rtl/TextFile.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/WorkingDirectoryGuard.h"
#include "valuefile/ReadValueFile.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Notation = ValueFileGenerator::Notation;

struct ValueFile {
    std::string label; // "noise/1e7"
    std::size_t records;
    Notation notation;
    fs::path directory;   // holds output.csv
    std::uintmax_t bytes; // size of output.csv
};

void CheckCount(benchmark::State& state, std::size_t found, std::size_t expected) {
    if (found != expected) {
        state.SkipWithError("wrong record count");
    }
}

// The four ways of reading a file take turns, one call each a round, and
// each keeps its best call: a machine whose speed drifts, or another process
// waking up, then slows the reader and its baselines alike instead of
// whichever happened to run at the time.
constexpr int Rounds = 9;

void RegisterBenchmarks(const ValueFile& file) {
    benchmark::RegisterBenchmark(
        ("Rounds/" + file.label).c_str(),
        [&file](benchmark::State& state) {
            const WorkingDirectoryGuard here(file.directory);
            const auto timed = [](double& best, auto call) {
                const auto start = std::chrono::steady_clock::now();
                call();
                const double taken = std::chrono::duration<double, std::milli>(
                                         std::chrono::steady_clock::now() - start)
                                         .count();
                best = best == 0 ? taken : std::min(best, taken);
            };
            double baseline = 0;
            double vector = 0;
            double count = 0;
            double reader = 0;
            for (auto _ : state) {
                timed(baseline, [&] {
                    CheckCount(state, BaselineCountLineFeeds("output.csv"), file.records);
                });
                timed(vector, [&] {
                    CheckCount(state, VectorBaselineCountLineFeeds("output.csv"), file.records);
                });
                timed(count, [&] { CheckCount(state, CountValueRecords(), file.records); });
                timed(reader, [&] {
                    const std::vector<std::int32_t> values = ReadValueFile();
                    benchmark::DoNotOptimize(values.data());
                    CheckCount(state, values.size(), file.records);
                });
            }
            state.counters["base_ms"] = baseline;
            state.counters["vector_ms"] = vector;
            state.counters["count_ms"] = count;
            state.counters["read_ms"] = reader;
        })
        ->Iterations(Rounds)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

/// The child's part: growth of the peak resident set over one ReadValueFile
/// in `directory`, in bytes, printed to stdout.
int MeasurePeakGrowth(const char* directory) {
    fs::current_path(directory);
    // Resetting the high-water mark to the present size makes the growth exact
    // even if start-up once went higher; without it the figure can only be low.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = PeakResidentKiB();
    const std::vector<std::int32_t> values = ReadValueFile();
    benchmark::DoNotOptimize(values.data());
    const long after = PeakResidentKiB();
    std::printf("%ld\n", (after - before) * 1024);
    return before < 0 || after < 0 ? 1 : 0;
}

/// Runs this executable again as a fresh process to measure the peak growth
/// of one load of `file`; returns bytes, or -1 on failure.
long PeakGrowthInChild(const ValueFile& file) {
    const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() +
                                "' --peak-memory '" + file.directory.string() + "'";
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    long bytes = -1;
    if (pipe == nullptr || std::fscanf(pipe.get(), "%ld", &bytes) != 1) {
        return -1;
    }
    return bytes;
}

/// The worst of one ratio over the files, and which file gave it.
struct Worst {
    double ratio = 0;
    std::string label;

    void Take(double candidate, const std::string& of) {
        if (candidate > ratio) {
            ratio = candidate;
            label = of;
        }
    }
};

void PrintSummary(const std::vector<ValueFile>& files, const RecordingReporter& reporter) {
    std::printf("\n%-19s %7s %9s %9s %9s %9s %9s %9s %9s %9s\n", "file", "MB", "base ms",
                "vector ms", "count ms", "read ms", "read/base", "read/vec", "count/vec",
                "peak B/rec");
    Worst decimal;
    Worst hex;
    Worst counting;
    for (const ValueFile& file : files) {
        const double megabytes = static_cast<double>(file.bytes) / 1e6;
        const std::string rounds = "Rounds/" + file.label;
        const double baseline = reporter.Counter(rounds, "base_ms");
        const double vector = reporter.Counter(rounds, "vector_ms");
        const double count = reporter.Counter(rounds, "count_ms");
        const double reader = reporter.Counter(rounds, "read_ms");
        if (baseline <= 0 || vector <= 0 || count <= 0 || reader <= 0) {
            continue;
        }
        const long growth = PeakGrowthInChild(file);
        const double perRecord =
            growth < 0
                ? -1.0
                : (static_cast<double>(growth) - static_cast<double>(TextFile::DefaultBufferSize)) /
                      static_cast<double>(file.records);
        std::printf("%-19s %7.1f %9.2f %9.2f %9.2f %9.2f %8.2fx %8.2fx %8.2fx %10.2f\n",
                    file.label.c_str(), megabytes, baseline, vector, count, reader,
                    reader / baseline, reader / vector, count / vector, perRecord);
        (file.notation == Notation::DollarHex ? hex : decimal).Take(reader / baseline, file.label);
        counting.Take(count / vector, file.label);
    }
    std::printf("\nworst read/base, decimal: %.2fx (%s, target <= 1.3)\n", decimal.ratio,
                decimal.label.c_str());
    std::printf("worst read/base, hexadecimal: %.2fx (%s, target <= 2)\n", hex.ratio,
                hex.label.c_str());
    std::printf("worst count/vec: %.2fx (%s, target <= 2)\n", counting.ratio,
                counting.label.c_str());
    std::printf("\nms: the best of %d calls, taking turns with the others\n"
                "base: read(2) in 64 KiB blocks and one memchr per line; vector: the same "
                "read, LFs counted by vector compares\n"
                "read/base: ReadValueFile (both passes) / base\n"
                "read/vec: ReadValueFile / vector\n"
                "count/vec: the counting pass alone / vector\n"
                "peak B/rec: peak resident growth of one load beyond one %zu KiB buffer, "
                "per record (target <= 4)\n",
                Rounds, TextFile::DefaultBufferSize / 1024);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--peak-memory") == 0) {
        return MeasurePeakGrowth(argv[2]);
    }
    benchmark::Initialize(&argc, argv);

    const TemporaryDirectory scratch("bench_valuefile");
    const fs::path& root = scratch.Path();
    constexpr std::size_t records = 10'000'000;
    std::vector<ValueFile> files;
    for (const ValueFileGenerator::Kind& kind : ValueFileGenerator::ReaderKinds()) {
        const fs::path directory = root / kind.name;
        fs::create_directory(directory);
        const std::uintmax_t bytes =
            ValueFileGenerator::Write(directory / "output.csv", records, kind);
        files.push_back(
            {std::string(kind.name) + "/1e7", records, kind.notation, directory, bytes});
    }
    for (const ValueFile& file : files) {
        RegisterBenchmarks(file);
    }

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(files, reporter);
    benchmark::Shutdown();
    return 0;
}
