#include "platform/charts/TChart.h"
#include "platform/charts/density/LineDecimation.h"
#include "platform/charts/density/PixelGeometry.h"
#include "platform/forms/TApplication.h"
#include "platform/forms/TColor.h"
#include "tests/reliability/ErrorBoxReader.h"
#include "tests/reliability/ProbeRun.h"
#include "tests/reliability/ResourceUse.h"
#include "tests/reliability/SeriesCheck.h"
#include "tests/support/LeakChecksOff.h"
#include "tests/support/TemporaryWorkingDirectory.h"
#include "tests/support/WriteFile.h"
#include "tests/valuefile/AllocationFaults.h"
#include "tests/valuefile/SystemCallFaults.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Values = std::vector<std::int32_t>;

constexpr std::size_t MiB = std::size_t{1} << 20U;

// `count` lines of "1", written in blocks.
void WriteOnes(const fs::path& path, std::size_t count) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string block;
    for (int i = 0; i < 1 << 19; ++i) {
        block += "1\n";
    }
    for (std::size_t left = count; left > 0;) {
        const std::size_t lines = std::min(left, block.size() / 2);
        out.write(block.data(), static_cast<std::streamsize>(2 * lines));
        left -= lines;
    }
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// The cursor shape while the click reads the file, or nullopt when no
// override cursor was set then.
std::optional<Qt::CursorShape> OverrideShape() {
    const QCursor* const cursor = QApplication::overrideCursor();
    if (cursor == nullptr) {
        return std::nullopt;
    }
    return cursor->shape();
}

class ClickEnds : public ::testing::Test {
protected:
    ClickEnds() { form_.show(); }

    void ShowGoodFile() {
        WriteFile("output.csv", "5\n7\n6\n");
        const int before = boxes_.Count();
        form_.Button1->click();
        ASSERT_EQ(boxes_.Count(), before) << boxes_.Last().message;
        ASSERT_TRUE(HoldsValues(*form_.Series1, Values{5, 7, 6}));
    }

    // Clicks with `arm` scheduling its failures; returns the cursor the click
    // showed while it read, and checks that it is gone afterwards.
    std::optional<Qt::CursorShape> Click(const std::function<void(AllocationFaults&)>& arm) {
        std::optional<Qt::CursorShape> during;
        {
            SystemCallFaults calls;
            calls.Before(SystemCall::Read, 1, [&during] { during = OverrideShape(); });
            std::optional<AllocationFaults> allocations;
            if (arm) {
                arm(allocations.emplace());
            }
            form_.Button1->click();
            if (allocations) {
                EXPECT_TRUE(allocations->Failed()) << "no allocation of that size was made";
            }
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor stayed";
        return during;
    }

    const TemporaryWorkingDirectory scratch_;
    TForm1 form_;
    const ErrorBoxReader boxes_;
};

// A click that cannot get the memory for the summaries of the points, made
// once the points are in, still loads them, and the chart paints the same
// picture without the summaries; a paint without memory for a series' picture
// paints the plain panel and asks for another paint.
TEST_F(ClickEnds, ClickWithoutRoomForTheSummariesShowsTheSamePicture) {
    // A walk of 200,000 points: 3,125 blocks, whose summaries take one
    // allocation of 3,125 nodes of 24 bytes.
    constexpr std::size_t Points = 200'000;
    constexpr std::size_t BlockNodes = std::size_t{3125} * 24;
    {
        std::ofstream out("output.csv", std::ios::binary | std::ios::trunc);
        std::int64_t at = 11000;
        for (std::size_t i = 0; i < Points; ++i) {
            at += static_cast<std::int64_t>((i * 7919) % 41) - 20;
            out << at << '\n';
        }
    }
    TChart& chart = *form_.Chart1;
    const int before = boxes_.Count();
    form_.Button1->click();
    ASSERT_EQ(boxes_.Count(), before);
    ASSERT_NE(form_.Series1->Data().Pyramid, nullptr);
    QImage painted(chart.size(), QImage::Format_ARGB32_Premultiplied);
    chart.render(&painted);
    {
        AllocationFaults allocations;
        allocations.FailFirstSized(BlockNodes, BlockNodes);
        form_.Button1->click();
        EXPECT_TRUE(allocations.Failed()) << "the click made no allocation of that size";
    }
    ASSERT_EQ(boxes_.Count(), before);
    ASSERT_EQ(form_.Series1->Count(), static_cast<int>(Points));
    EXPECT_EQ(form_.Series1->Data().Pyramid, nullptr);
    QImage failed(chart.size(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_NO_THROW(chart.render(&failed));
    EXPECT_EQ(failed, painted);
    form_.Button1->click();
    ASSERT_NE(form_.Series1->Data().Pyramid, nullptr) << "the next load made no summaries";

    // Without memory for the markers' picture that paint shows the plain
    // panel, not the program ended, nor a chart whose line is missing; the
    // next paints as before.
    const QRect box = ClipPixels(chart.Transform());
    const std::size_t coverBytes = (static_cast<std::size_t>(box.height()) / 64 + 1) *
                                   static_cast<std::size_t>(box.width()) * sizeof(std::uint64_t);
    QImage without(chart.size(), QImage::Format_ARGB32_Premultiplied);
    {
        AllocationFaults allocations;
        allocations.FailFirstSized(coverBytes, coverBytes);
        EXPECT_NO_THROW(chart.render(&without));
        EXPECT_TRUE(allocations.Failed()) << "the paint made no allocation of that size";
    }
    QImage panel(chart.size(), QImage::Format_ARGB32_Premultiplied);
    panel.fill(ToQColor(chart.Color()));
    EXPECT_EQ(without, panel);
    EXPECT_TRUE(chart.RepaintPending());
    QImage again(chart.size(), QImage::Format_ARGB32_Premultiplied);
    chart.render(&again);
    EXPECT_EQ(again, painted);
}

// A failed allocation of the value list, of a long record's text or of the
// message about a record ends the click with a box saying so, leaves the chart
// as it was and gives back all the click took.
TEST_F(ClickEnds, FailedAllocationShowsOutOfMemoryAndKeepsTheChart) {
    struct Step {
        const char* name;
        std::function<void()> write;
        std::size_t least; // the size of allocation that fails, up to `most`
        std::size_t most;
    };
    const std::vector<Step> rows = {
        {"ValueList", [] { WriteOnes("output.csv", 2'000'000); }, 8'000'000, 8'000'000},
        {"RecordText",
         [] { WriteFile("output.csv", "1\n" + std::string(30 * MiB, 'x') + "\n2\n"); }, 8 * MiB,
         ~std::size_t{0}},
        {"Message", [] { WriteFile("output.csv", "1\n" + std::string(300'000, 'x') + "\n"); },
         300'000, 400'000},
    };
    // The first box of the process fills the style's caches for good; let a
    // box for a bad record do that before the heap is measured.
    WriteFile("output.csv", "x\n");
    form_.Button1->click();
    for (const Step& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(ShowGoodFile());
        row.write();
        const int before = boxes_.Count();
        const std::size_t heap = HeapInUse();
        const std::optional<Qt::CursorShape> during =
            Click([&row](AllocationFaults& f) { f.FailFirstSized(row.least, row.most); });
        EXPECT_EQ(during, Qt::WaitCursor);
        ASSERT_EQ(boxes_.Count(), before + 1);
        const ErrorBoxReader::Seen& seen = boxes_.Last();
        ASSERT_TRUE(seen.boxShown);
        EXPECT_EQ(seen.text, QStringLiteral("Out of memory."));
        EXPECT_EQ(seen.caption, Application->Title());
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        EXPECT_EQ(seen.buttons, 1);
        EXPECT_TRUE(HoldsValues(*form_.Series1, Values{5, 7, 6}));
        // The box itself may leave a few cached bytes behind, never the
        // megabytes of the click.
        EXPECT_LT(HeapInUse(), heap + std::size_t{256} * 1024);
    }
    ShowGoodFile();
}

// Every allocation of a click in turn, each run with the real error display:
// a click whose points are in place has succeeded, whatever fails after
// that, and shows no box; one that failed before shows "Out of memory." and
// keeps the points it had.
TEST_F(ClickEnds, EveryFailingAllocationGivesTheBoxAndTheOldPointsOrTheNewAndNoBox) {
    const Values loaded(2000, 1);
    int failedAfterTheSwap = 0;
    int step = 1;
    for (;; ++step) {
        SCOPED_TRACE(step);
        if (!HoldsValues(*form_.Series1, Values{5, 7, 6})) {
            ASSERT_NO_FATAL_FAILURE(ShowGoodFile());
        }
        WriteOnes("output.csv", loaded.size());
        // Painted, so that the click's request for a repaint allocates.
        QCoreApplication::processEvents();
        const int before = boxes_.Count();
        bool failed = false;
        {
            const LeakChecksOff qtMayLeak;
            AllocationFaults allocations;
            allocations.FailNth(step);
            form_.Button1->OnClick()(form_.Button1);
            failed = allocations.Failed();
        }
        if (HoldsValues(*form_.Series1, loaded)) {
            EXPECT_EQ(boxes_.Count(), before) << "a box for a load that succeeded";
            failedAfterTheSwap += failed ? 1 : 0;
        } else {
            ASSERT_TRUE(HoldsValues(*form_.Series1, Values{5, 7, 6}));
            ASSERT_EQ(boxes_.Count(), before + 1) << "the old points stayed without a word";
            EXPECT_TRUE(boxes_.Last().boxShown);
            EXPECT_EQ(boxes_.Last().text, QStringLiteral("Out of memory."));
        }
        if (!failed) {
            break;
        }
    }
    std::cout << "[ click ] " << step - 1 << " allocations failed in turn, " << failedAfterTheSwap
              << " of them after the points were in place\n";
    EXPECT_GT(failedAfterTheSwap, 0) << "no allocation after the swap was failed";
}

// The busy cursor is up while the file is read and gone after the click,
// however it ends.
TEST_F(ClickEnds, BusyCursorIsShownWhileReadingAndRestoredOnEveryExit) {
    ASSERT_NO_FATAL_FAILURE(ShowGoodFile());
    WriteFile("output.csv", "1\n2\n");
    EXPECT_EQ(Click({}), Qt::WaitCursor);
    EXPECT_TRUE(HoldsValues(*form_.Series1, Values{1, 2}));

    WriteFile("output.csv", "1\nbad\n");
    const int before = boxes_.Count();
    EXPECT_EQ(Click({}), Qt::WaitCursor);
    EXPECT_EQ(boxes_.Count(), before + 1);

    fs::remove("output.csv");
    EXPECT_EQ(Click({}), std::nullopt) << "nothing to read, yet a read was seen";
    EXPECT_EQ(form_.Series1->Count(), 0);
}

// With the address space of the process really cut short, as on a machine
// low on memory: the value list of ten million records does not fit in what
// is left, and the click ends as above; with the limit lifted the same file
// loads.
TEST(AddressSpaceLimit, ListThatDoesNotFitShowsOutOfMemoryAndKeepsTheChart) {
    if (UnderAddressSanitizer) {
        GTEST_SKIP() << "the sanitizer's shadow memory takes terabytes of address space";
    }
    const TemporaryWorkingDirectory scratch;
    const fs::path good = scratch.Path() / "good";
    const fs::path large = scratch.Path() / "large";
    fs::create_directory(good);
    fs::create_directory(large);
    WriteFile(good / "output.csv", "5\n7\n6\n");
    constexpr std::size_t records = 10'000'000;
    WriteOnes(large / "output.csv", records);

    // Room for the reader's buffers and more, not for its 40 MB list.
    const QString margin = QString::number(24 * MiB);
    QString output;
    ASSERT_NO_FATAL_FAILURE(RunProbe(
        QStringLiteral(VALUECHART_ADDRESS_SPACE_PROBE),
        {QString::fromStdString(good.string()), QString::fromStdString(large.string()), margin},
        output));

    const QMap<QString, QString> seen = Fields(output);
    SCOPED_TRACE(output.toStdString());
    EXPECT_EQ(seen.value(QStringLiteral("first")), QStringLiteral("3"));
    EXPECT_EQ(seen.value(QStringLiteral("errors")), QStringLiteral("1"));
    EXPECT_EQ(seen.value(QStringLiteral("kind")), QStringLiteral("bad_alloc"));
    EXPECT_EQ(seen.value(QStringLiteral("second")), QStringLiteral("3"));
    EXPECT_EQ(seen.value(QStringLiteral("same")), QStringLiteral("1"));
    EXPECT_LT(seen.value(QStringLiteral("grown")).toLong(), 4096) << "KiB kept after the click";
    EXPECT_EQ(seen.value(QStringLiteral("third")), QString::number(records));
}

} // namespace
