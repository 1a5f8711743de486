// Runs out of memory at each allocation of a click in turn, through a
// replaced operator new, and checks that the chart keeps its points and its
// picture every time, or, where only the summaries went without, shows the
// new points as it would with them.

#include "platform/charts/TChart.h"
#include "platform/charts/TLineSeries.h"
#include "platform/charts/density/LineDecimation.h"
#include "tests/support/TemporaryWorkingDirectory.h"
#include "tests/support/WriteFile.h"
#include "tests/valuefile/AllocationFaults.h"
#include "ui/Unit1.h"

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <gtest/gtest.h>
#include <memory>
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

// The series takes the value list as it is, allocating only a colour run of
// its own; one with multipliers builds its points apart first. Either way
// every allocation of the click is failed in turn, the reader's and the
// series': one that the points need ends the click with the chart as it
// was; one that their summaries need, made once the points are in, only
// leaves the summaries out, the same picture drawn from the points.
TEST(OutOfMemory, EveryFailingAllocationOfAClickLeavesTheChartAsItWas) {
    struct Row {
        const char* name;
        bool filledBefore;  // a first click of 300 records
        double xMultiplier; // of Series1
        bool seriesAdds;    // the series adds the points one by one
    };
    const Row rows[] = {
        {"SeriesWithPoints", true, 1, false},
        {"SeriesNeverFilled", false, 1, false},
        {"ScaledSeries", true, 2, true},
    };
    const TemporaryWorkingDirectory directory("ui_memory");
    const QByteArray first = Records(300, 7);
    const QByteArray second = Records(5000, 13);
    std::size_t takingRefused = 0; // the refused allocations of a click whose series takes the list
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Hidden, as no allocation of the window system may come between the
        // click and its check.
        const auto makeForm = [&row] {
            auto form = std::make_unique<TForm1>();
            form->resize(640, 480);
            form->Chart1->Series(0)->XValues()->SetMultiplier(row.xMultiplier);
            return form;
        };
        const auto click = [](TForm1& form, const QByteArray* records) {
            if (records != nullptr) {
                WriteFile("output.csv", records->toStdString());
            } else {
                std::remove("output.csv");
            }
            form.Button1Click(nullptr);
        };
        const std::unique_ptr<TForm1> loaded = makeForm();
        click(*loaded, &second);
        ASSERT_NE(loaded->Chart1->Series(0)->Data().Pyramid, nullptr);
        const std::vector<Point> after = PointsOf(*loaded->Chart1->Series(0));
        const QImage picture = loaded->Chart1->grab().toImage();

        const std::unique_ptr<TForm1> form = makeForm();
        const auto setBack = [&] {
            click(*form, row.filledBefore ? &first : nullptr);
        };
        setBack();
        TLineSeries& series = *form->Chart1->Series(0);
        const std::vector<Point> before = PointsOf(series);
        const QImage beforePicture = form->Chart1->grab().toImage();
        ASSERT_EQ(before.size(), row.filledBefore ? 300U : 0U);

        WriteFile("output.csv", second.toStdString());
        std::size_t refused = 0;
        std::size_t withoutSummaries = 0;
        for (std::size_t step = 1;; ++step) {
            bool failed = false;
            {
                AllocationFaults faults;
                faults.FailNth(static_cast<int>(step));
                try {
                    form->Button1Click(nullptr);
                } catch (const std::exception&) {
                    failed = true;
                }
                if (!faults.Failed()) {
                    ASSERT_FALSE(failed);
                    break;
                }
            }
            SCOPED_TRACE(step);
            if (failed) {
                ++refused;
                ASSERT_EQ(PointsOf(series), before);
                ASSERT_EQ(form->Chart1->grab().toImage(), beforePicture);
                continue;
            }
            ++withoutSummaries;
            ASSERT_EQ(PointsOf(series), after)
                << "allocation " << step << " failed, yet the click went on";
            ASSERT_EQ(series.Data().Pyramid, nullptr);
            ASSERT_EQ(form->Chart1->grab().toImage(), picture);
            // Painting tries no second time while the points are the same.
            EXPECT_EQ(series.Data().Pyramid, nullptr);
            setBack();
            WriteFile("output.csv", second.toStdString());
        }
        EXPECT_GT(refused, 2U); // the reader's buffer and its list at least
        EXPECT_GT(withoutSummaries, 0U) << "none of the summaries' allocations was failed";
        if (row.seriesAdds) {
            EXPECT_GT(refused, takingRefused) << "none of the series' own allocations was failed";
        } else {
            takingRefused = std::max(takingRefused, refused);
        }
        EXPECT_EQ(PointsOf(series), after);
        EXPECT_EQ(series.Count(), 5000);
        EXPECT_EQ(series.XValue(4999), 4999 * row.xMultiplier);
    }
}

} // namespace
