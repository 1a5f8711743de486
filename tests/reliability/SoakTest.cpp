#include "platform/forms/TApplication.h"
#include "tests/reliability/ErrorBoxReader.h"
#include "tests/reliability/ResourceUse.h"
#include "tests/reliability/SeriesCheck.h"
#include "tests/rtl/OpenDescriptors.h"
#include "tests/support/TemporaryWorkingDirectory.h"
#include "tests/support/WriteFile.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using Values = std::vector<std::int32_t>;

constexpr int Clicks = 2000;
// The sanitizer build checks every allocation and access and runs many times
// slower; there the soak keeps its clicks, its cycle and its measurements but
// the large file is a twentieth of the size, so that the test stays within a
// couple of minutes on a small CI machine.
constexpr std::int32_t LargeRecords = UnderAddressSanitizer ? 50'000 : 1'000'000;

// Room for the allocator's own bookkeeping and Qt's caches settling (a few
// kilobytes over the whole run); growth of 128 bytes a click, a record text
// kept per failure, would exceed it.
constexpr std::size_t HeapSlack = std::size_t{256} << 10U;

// One stop of the cycle: a directory of its own, made the working directory
// for its click.
struct Stop {
    std::string name;
    std::optional<Values> loads; // what the click shows; nullopt: the load fails
    std::string message;         // the failure's message when it fails
};

// Prices in tenths of a pip, a random walk, written the ways a file may hold
// its numbers: LF or CR LF, now and then in hexadecimal or with a plus sign.
Values LargeValues(std::string& text) {
    Values values;
    values.reserve(static_cast<std::size_t>(LargeRecords));
    text.reserve(static_cast<std::size_t>(LargeRecords) * 10);
    std::uint32_t state = 12345;
    std::int32_t value = 110'000;
    for (std::int32_t i = 0; i < LargeRecords; ++i) {
        state = state * 1664525U + 1013904223U;
        value += static_cast<std::int32_t>(state >> 24U) - 128;
        values.push_back(value);
        char digits[16];
        if (i % 7 == 3 && value >= 0) {
            text += '$';
            text.append(digits, std::to_chars(digits, digits + sizeof digits, value, 16).ptr);
        } else {
            text += i % 5 == 1 && value >= 0 ? "+" : "";
            text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
        }
        text += i % 3 == 0 ? "\r\n" : "\n";
    }
    return values;
}

std::vector<Stop> MakeCycle(const std::filesystem::path& root) {
    const auto make = [&root](const std::string& name) {
        std::filesystem::create_directory(root / name);
        return root / name / "output.csv";
    };
    std::vector<Stop> cycle;

    WriteFile(make("GoodFile"), "5\r\n-7\n\n$1F\n");
    cycle.push_back({"GoodFile", Values{5, -7, 31}, {}});

    WriteFile(make("BadRecord"), "1\n2\n1.2345\n3\n");
    cycle.push_back({"BadRecord", std::nullopt, "'1.2345' is not a valid integer value"});

    make("NoFile");
    cycle.push_back({"NoFile", Values{}, {}});

    std::string text;
    Values large = LargeValues(text);
    WriteFile(make("LargeFile"), text);
    cycle.push_back({"LargeFile", std::move(large), {}});

    // After the large file, so that a failure is seen to keep a large series.
    WriteFile(make("EmptyFile"), "");
    cycle.push_back({"EmptyFile", std::nullopt, "'' is not a valid integer value"});

    std::filesystem::create_directory(make("DirectoryOfThatName"));
    cycle.push_back({"DirectoryOfThatName", Values{}, {}});
    return cycle;
}

struct Usage {
    std::ptrdiff_t descriptors;
    std::size_t heap;
};

Usage MeasureUsage() {
    // Deferred deletions and pending paints first, so both measurements see
    // the same settled state.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return {CountOpenDescriptors(), HeapInUse()};
}

double Mebibytes(std::size_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

TEST(Soak, EveryClickShowsItsFileAndNothingGrows) {
    const TemporaryWorkingDirectory scratch;
    const std::vector<Stop> cycle = MakeCycle(scratch.Path());
    const int cycles =
        (Clicks + static_cast<int>(cycle.size()) - 1) / static_cast<int>(cycle.size());

    TForm1 form;
    form.show();
    const ErrorBoxReader boxes;
    Values held;
    Usage warm{};
    int clicks = 0;
    const auto started = std::chrono::steady_clock::now();

    for (int round = 0; round < cycles; ++round) {
        for (const Stop& stop : cycle) {
            SCOPED_TRACE("click " + std::to_string(clicks + 1) + ", " + stop.name);
            std::filesystem::current_path(scratch.Path() / stop.name);
            const int errorsBefore = boxes.Count();
            form.Button1->click();
            ++clicks;
            // Paint what the click left, as the message loop would.
            QApplication::processEvents();

            if (stop.loads) {
                held = *stop.loads;
                ASSERT_EQ(boxes.Count(), errorsBefore) << boxes.Last().message;
            } else {
                ASSERT_EQ(boxes.Count(), errorsBefore + 1);
                ASSERT_EQ(boxes.Last().message, stop.message);
                ASSERT_TRUE(boxes.Last().boxShown);
                ASSERT_EQ(boxes.Last().text, QString::fromStdString(stop.message + "."));
            }
            ASSERT_TRUE(HoldsValues(*form.Series1, held));
        }
        // The first round fills Qt's caches, the series' arrays and the
        // allocator's free lists; growth after it is what a leak looks like.
        if (round == 0) {
            warm = MeasureUsage();
        }
    }
    const Usage end = MeasureUsage();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::cout << "soak: " << clicks << " clicks over " << cycle.size() << " kinds of file ("
              << LargeRecords << " records in the large one) in " << seconds << " s; "
              << boxes.Count() << " error boxes\n"
              << "soak: open descriptors " << warm.descriptors << " after the first round, "
              << end.descriptors << " at the end\n"
              << "soak: heap in use " << Mebibytes(warm.heap) << " MiB after the first round, "
              << Mebibytes(end.heap) << " MiB at the end\n";
    // Fewer is no leak: a run slowed down (sanitizers, a busy machine) can
    // outlast the idle time after which Qt ends a helper thread it started
    // in the first round, and with it that thread's descriptors.
    EXPECT_LE(end.descriptors, warm.descriptors);
    EXPECT_LE(end.heap, warm.heap + HeapSlack);
}

} // namespace
