// Runs out of memory at each allocation of a click in turn, through a
// replaced operator new, and checks that the chart keeps its points and its
// picture every time.

#include "platform/charts/TChart.h"
#include "platform/charts/TLineSeries.h"
#include "tests/support/TemporaryWorkingDirectory.h"
#include "tests/support/WriteFile.h"
#include "tests/valuefile/AllocationFaults.h"
#include "ui/Unit1.h"

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <gtest/gtest.h>
#include <new>
#include <vector>

namespace {

struct Point {
    double x;
    double y;
    std::uint32_t colour;
    friend bool operator==(const Point&, const Point&) = default;
};

std::vector<Point> PointsOf(const TLineSeries& series) {
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(series.Count()));
    for (int i = 0; i < series.Count(); ++i) {
        points.push_back({series.XValue(i), series.YValue(i), series.ValueColor(i).Value});
    }
    return points;
}

QByteArray Records(int count, int scale) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        bytes += QByteArray::number((i * scale) % 977 - 400) + "\n";
    }
    return bytes;
}

// The series takes the value list as it is, allocating at most a colour run
// of its own; one with multipliers builds its points apart first. Either way
// every allocation of the click is failed in turn, the reader's and the
// series'.
TEST(OutOfMemory, EveryFailingAllocationOfAClickLeavesTheChartAsItWas) {
    struct Row {
        const char* name;
        bool filledBefore;  // a first click of 300 records
        double xMultiplier; // of Series1
        bool seriesAllocates;
    };
    const Row rows[] = {
        {"SeriesWithPoints", true, 1, false},
        {"SeriesNeverFilled", false, 1, true},
        {"ScaledSeries", true, 2, true},
    };
    const TemporaryWorkingDirectory directory("ui_memory");
    std::size_t readerSteps = 0; // the allocations of a click whose series makes none
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TForm1 form;
        form.resize(640, 480);
        // Hidden, as no allocation of the window system may come between the
        // click and its check.
        form.Chart1->Series(0)->XValues()->SetMultiplier(row.xMultiplier);
        if (row.filledBefore) {
            WriteFile("output.csv", Records(300, 7).toStdString());
            form.Button1Click(nullptr);
        }
        const std::vector<Point> before = PointsOf(*form.Chart1->Series(0));
        const QImage picture = form.Chart1->grab().toImage();
        ASSERT_EQ(before.size(), row.filledBefore ? 300U : 0U);

        WriteFile("output.csv", Records(5000, 13).toStdString());
        std::size_t step = 1;
        for (;; ++step) {
            bool failed = false;
            {
                AllocationFaults faults;
                faults.FailNth(static_cast<int>(step));
                try {
                    form.Button1Click(nullptr);
                } catch (const std::exception&) {
                    failed = true;
                }
                if (!faults.Failed()) {
                    ASSERT_FALSE(failed);
                    break;
                }
            }
            SCOPED_TRACE(step);
            ASSERT_TRUE(failed) << "allocation " << step << " failed, yet the click went on";
            ASSERT_EQ(PointsOf(*form.Chart1->Series(0)), before);
            ASSERT_EQ(form.Chart1->grab().toImage(), picture);
        }
        EXPECT_GT(step, 2U); // the reader's buffer and its list at least
        if (row.seriesAllocates) {
            EXPECT_GT(step, readerSteps) << "none of the series' own allocations was failed";
        } else {
            readerSteps = step;
        }
        EXPECT_EQ(form.Chart1->Series(0)->Count(), 5000);
        EXPECT_EQ(form.Chart1->Series(0)->XValue(4999), 4999 * row.xMultiplier);
    }
}

} // namespace
