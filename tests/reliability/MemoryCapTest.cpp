// The whole program under real caps on its address space, set from outside
// before it runs, as `prlimit --as` sets them: from the smallest cap at which
// it starts, every cap in small steps up to where two loads of the file fit
// with room to spare, each click ends with the "Out of memory." box or with
// the picture, never with a crash. Where the first load fits with little to
// spare, the second click runs out with next to nothing left, and its box
// lives on the reserve set aside at start-up.

#include "tests/reliability/ProbeRun.h"
#include "tests/reliability/ResourceUse.h"
#include "tests/support/TemporaryDirectory.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * KiB;
constexpr int Records = 6'000'000;

// What one run of the probe under a cap came to.
struct CapRun {
    bool crashed = false; // ended by a signal or with a code but 0
    QString output;       // its standard output
    QString errors;       // its standard error, for the message of a failure
    bool Started() const { return Fields(output).value(QStringLiteral("started")) == "1"; }
};

CapRun RunUnderCap(std::size_t cap, const fs::path& directory, const QStringList& more = {}) {
    QProcess probe;
    probe.setChildProcessModifier([cap] {
        const rlimit limit{cap, cap};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    probe.start(QStringLiteral(VALUECHART_MEMORY_CAP_PROBE),
                QStringList{QString::fromStdString(directory.string())} + more);
    CapRun run;
    if (!probe.waitForStarted(-1) || !probe.waitForFinished(-1)) {
        run.crashed = true;
        run.errors = probe.errorString();
        return run;
    }
    run.crashed = probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0;
    run.output = QString::fromLocal8Bit(probe.readAllStandardOutput());
    run.errors = QString::fromLocal8Bit(probe.readAllStandardError());
    return run;
}

// `count` records of three digits or fewer, written in blocks.
void WriteRecords(const fs::path& path, int count) {
    std::string text;
    for (std::int64_t i = 0; i < count; ++i) {
        text += std::to_string(i * 7919 % 1000 - 500);
        text += '\n';
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(MemoryCap, EveryCapFromTheSmallestThatStartsGivesTheBoxOrThePicture) {
    if (UnderAddressSanitizer) {
        GTEST_SKIP() << "the sanitizer's shadow memory takes terabytes of address space";
    }
    const TemporaryDirectory directory("memory_cap");
    // A list of 24 MB, more than is left at the smallest cap, and a picture
    // of 6 million points, whose first paint makes its summaries.
    WriteRecords(directory.Path() / "output.csv", Records);

    // The smallest cap at which the program starts, to a step: below it the
    // program refuses to start, above it starts, as it checks its room
    // before anything else.
    constexpr std::size_t step = 256 * KiB;
    std::size_t refused = 32 * MiB;
    std::size_t starts = 2048 * MiB;
    ASSERT_FALSE(RunUnderCap(refused, directory.Path()).Started());
    ASSERT_TRUE(RunUnderCap(starts, directory.Path()).Started());
    while (starts - refused > step) {
        const std::size_t middle = refused + (starts - refused) / 2 / step * step;
        (RunUnderCap(middle, directory.Path()).Started() ? starts : refused) = middle;
    }

    int boxes = 0;
    int pictures = 0;
    for (std::size_t cap = starts; cap <= starts + 12 * MiB; cap += step) {
        SCOPED_TRACE("cap of " + std::to_string(cap / KiB) + " KiB");
        const CapRun run = RunUnderCap(cap, directory.Path());
        ASSERT_FALSE(run.crashed) << run.output.toStdString() << '\n' << run.errors.toStdString();
        const QMap<QString, QString> seen = Fields(run.output);
        ASSERT_EQ(seen.value(QStringLiteral("started")), QStringLiteral("1"));
        QString before = QStringLiteral("0");
        for (const QString& click : {QStringLiteral("1"), QStringLiteral("2")}) {
            SCOPED_TRACE("click " + click.toStdString());
            const QString points = seen.value(QStringLiteral("points") + click);
            if (seen.value(QStringLiteral("box") + click) == QStringLiteral("1")) {
                EXPECT_EQ(seen.value(QStringLiteral("text") + click),
                          QStringLiteral("Out_of_memory."));
                EXPECT_EQ(seen.value(QStringLiteral("icon") + click), QStringLiteral("1"));
                EXPECT_EQ(points, before);
                ++boxes;
            } else {
                EXPECT_EQ(points, QString::number(Records));
                ++pictures;
            }
            before = points;
        }
    }
    std::cout << "[ caps ] smallest cap that starts: " << starts / KiB << " KiB; from there "
              << boxes << " clicks gave the box, " << pictures << " the picture\n";
    EXPECT_GT(boxes, 0) << "the click fitted even at the smallest cap";
    EXPECT_GT(pictures, 0) << "the click never fitted";
}

// The failed allocation took the very last memory there was: the probe
// takes every byte the cap leaves just before it clicks. Both clicks end
// with the whole box, text and stop icon, and the chart as it was.
TEST(MemoryCap, BoxShowsWhenTheFailedAllocationTookTheLastMemoryThereWas) {
    if (UnderAddressSanitizer) {
        GTEST_SKIP() << "the sanitizer's shadow memory takes terabytes of address space";
    }
    const TemporaryDirectory directory("memory_cap_last");
    WriteRecords(directory.Path() / "output.csv", 3);
    const CapRun run = RunUnderCap(512 * MiB, directory.Path(), {QStringLiteral("exhaust")});
    ASSERT_FALSE(run.crashed) << run.output.toStdString() << '\n' << run.errors.toStdString();
    const QMap<QString, QString> seen = Fields(run.output);
    SCOPED_TRACE(run.output.toStdString());
    ASSERT_EQ(seen.value(QStringLiteral("started")), QStringLiteral("1"));
    for (const QString& click : {QStringLiteral("1"), QStringLiteral("2")}) {
        EXPECT_EQ(seen.value(QStringLiteral("box") + click), QStringLiteral("1"));
        EXPECT_EQ(seen.value(QStringLiteral("text") + click), QStringLiteral("Out_of_memory."));
        EXPECT_EQ(seen.value(QStringLiteral("icon") + click), QStringLiteral("1"));
        EXPECT_EQ(seen.value(QStringLiteral("points") + click), QStringLiteral("0"));
    }
}

} // namespace
