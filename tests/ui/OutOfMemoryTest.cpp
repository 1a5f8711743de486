// Runs out of memory at each allocation of a click, and of a paint, in turn,
// through a replaced operator new: a click ends with its points in place and
// no error (where only the summaries went without, the new points shown as
// they would be with them), or with the points as they were and the error; a
// paint ends with the picture, or with a repaint on its way that brings the
// picture.

#include "platform/charts/TChart.h"
#include "platform/charts/TLineSeries.h"
#include "platform/charts/density/LineDecimation.h"
#include "platform/forms/TApplication.h"
#include "tests/support/LeakChecksOff.h"
#include "tests/support/TemporaryWorkingDirectory.h"
#include "tests/support/WriteFile.h"
#include "tests/valuefile/AllocationFaults.h"
#include "ui/Unit1.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <limits>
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

// What the screen shows of `chart`: its part of its window's backing store,
// as the last paint left it, not a paint made for the look.
QImage OnScreen(const TChart& chart) {
    const QWidget& window = *chart.window();
    const QRect place(chart.mapTo(&window, QPoint(0, 0)), chart.size());
    return window.windowHandle()
        ->screen()
        ->grabWindow(window.winId(), place.x(), place.y(), place.width(), place.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Whether the window or its chart has a paint to ask for again.
bool RepaintPending(const TForm1& form) {
    return form.RepaintPending() || form.Chart1->RepaintPending();
}

// Runs the event loop until no paint is owed: the one the changes asked for
// and, should that have run out of memory, the one asked for again.
void Settle(const TForm1& form) {
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&form] { return !RepaintPending(form); }, 60'000));
    QCoreApplication::processEvents();
}

// Errors that reach the application, kept instead of shown.
class CaughtErrors {
public:
    CaughtErrors() : previous_(Application->OnException) {
        Application->OnException = [this](QObject*, const std::exception& error) {
            ++count_;
            outOfMemory_ = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
        };
    }
    ~CaughtErrors() { Application->OnException = previous_; }
    CaughtErrors(const CaughtErrors&) = delete;
    CaughtErrors& operator=(const CaughtErrors&) = delete;
    CaughtErrors(CaughtErrors&&) = delete;
    CaughtErrors& operator=(CaughtErrors&&) = delete;

    /// How many came since the last Reset, and whether the last was a failed
    /// allocation.
    int Count() const { return count_; }
    bool OutOfMemory() const { return outOfMemory_; }
    void Reset() { count_ = 0; }

private:
    std::function<void(QObject*, const std::exception&)> previous_;
    int count_ = 0;
    bool outOfMemory_ = false;
};

// A window on the screen, whose repaint requests allocate, with a click of
// 300 records shown and one of 5,000 ready; each is shown once to take its
// picture.
class ShownClicks : public ::testing::Test {
protected:
    ShownClicks() : directory_("ui_memory_shown") {
        form_.resize(640, 480);
        form_.show();
    }

    void SetUp() override {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
        ASSERT_NO_FATAL_FAILURE(Load(newFile_));
        newPoints_ = PointsOf(*form_.Series1);
        newPicture_ = OnScreen(*form_.Chart1);
        ASSERT_NO_FATAL_FAILURE(Load(oldFile_));
        oldPoints_ = PointsOf(*form_.Series1);
        oldPicture_ = OnScreen(*form_.Chart1);
        ASSERT_NE(oldPicture_, newPicture_);
    }

    // The click as the button runs it: the handler bound to it, which stops
    // every error and hands it to the application.
    void Click() { form_.Button1->OnClick()(form_.Button1); }

    void Load(const QByteArray& records) {
        WriteFile("output.csv", records.toStdString());
        Click();
        ASSERT_NO_FATAL_FAILURE(Settle(form_));
    }

    const TemporaryWorkingDirectory directory_;
    TForm1 form_;
    const QByteArray oldFile_ = Records(300, 7);
    const QByteArray newFile_ = Records(5000, 13);
    std::vector<Point> oldPoints_;
    std::vector<Point> newPoints_;
    QImage oldPicture_;
    QImage newPicture_;
};

// The points are in place before the series tells the chart: a repaint
// request that finds no memory then is no failure of the click, and the
// chart asks again until the new points are on the screen.
TEST_F(ShownClicks, ClickEndsWithTheOldPointsAndTheBoxOrTheNewPointsAndNoBox) {
    CaughtErrors errors;
    int failedAfterTheSwap = 0;
    int step = 1;
    for (;; ++step) {
        SCOPED_TRACE(step);
        if (PointsOf(*form_.Series1) != oldPoints_) {
            ASSERT_NO_FATAL_FAILURE(Load(oldFile_));
        }
        WriteFile("output.csv", newFile_.toStdString());
        errors.Reset();
        bool failed = false;
        {
            const LeakChecksOff qtMayLeak;
            AllocationFaults faults;
            faults.FailNth(step);
            Click();
            failed = faults.Failed();
        }
        const std::vector<Point> points = PointsOf(*form_.Series1);
        if (points == newPoints_) {
            EXPECT_EQ(errors.Count(), 0) << "a box for a load that succeeded";
            failedAfterTheSwap += failed ? 1 : 0;
        } else {
            ASSERT_EQ(points, oldPoints_);
            ASSERT_EQ(errors.Count(), 1) << "the old points stayed without a word";
            EXPECT_TRUE(errors.OutOfMemory());
        }
        ASSERT_NO_FATAL_FAILURE(Settle(form_));
        ASSERT_EQ(OnScreen(*form_.Chart1), points == newPoints_ ? newPicture_ : oldPicture_);
        if (!failed) {
            break;
        }
    }
    std::cout << "[ click ] " << step - 1 << " allocations failed in turn, " << failedAfterTheSwap
              << " of them after the points were in place\n";
    EXPECT_GT(failedAfterTheSwap, 0) << "no allocation after the swap was failed";
}

// A chart whose paint event runs out of memory at a chosen allocation of its
// own, counted from its start: the allocations of Qt's that come before and
// after it in the same paint of the window are none of the chart's to stop.
class BracketedChart : public TChart {
public:
    /// Arms the next paint event to fail its allocation number `nth`
    /// (none when larger than the paint's count).
    void FailNextPaintAt(int nth) { failAt_ = nth; }
    /// Whether the last armed paint event ran, and its count of allocations.
    bool Armed() const { return failAt_ != 0; }
    int Allocations() const { return allocations_; }
    bool Failed() const { return failed_; }
    int Paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints_;
        if (failAt_ == 0) {
            TChart::paintEvent(event);
            return;
        }
        AllocationFaults faults;
        faults.FailNth(failAt_);
        TChart::paintEvent(event);
        allocations_ = faults.Count();
        failed_ = faults.Failed();
        failAt_ = 0;
    }

private:
    int failAt_ = 0;
    int allocations_ = 0;
    bool failed_ = false;
    int paints_ = 0;
};

// The first paint after a load does the most: the layout, the labels, the
// summaries of the points. Whichever of its allocations fails, the paint
// leaves the panel or part of the picture and asks for another paint, not at
// once but a little later; a normal paint then shows the picture as before.
TEST(OutOfMemory, PaintThatFailsAtAnyAllocationIsPaintedAgainLater) {
    BracketedChart chart;
    chart.resize(856, 529);
    chart.SetColor(RgbColor(215, 255, 247));
    chart.SetView3D(false);
    chart.Title()->SetText({QStringLiteral("EUR / USD")});
    TLineSeries& series = *chart.AddSeries();
    series.Pointer()->SetVisible(true);
    series.LinePen()->SetWidth(2);
    std::vector<std::int32_t> values;
    values.reserve(5000);
    for (int i = 0; i < 5000; ++i) {
        values.push_back((i * 13) % 977 - 400);
    }
    // A load of the same values each time, so that every paint is the first
    // after a load and the picture the same.
    const auto load = [&series, &values] {
        series.ReplaceWithValues(std::vector<std::int32_t>(values), LoadedPointColor);
    };
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    load();
    chart.repaint();
    const QImage reference = OnScreen(chart);
    QImage panel(reference.size(), reference.format());
    panel.fill(ToQColor(chart.Color()));

    load();
    chart.FailNextPaintAt(std::numeric_limits<int>::max());
    QCoreApplication::processEvents();
    ASSERT_FALSE(chart.Armed()) << "the load asked for no paint";
    const int total = chart.Allocations();
    ASSERT_GT(total, 3);

    // Qt's state after a failure inside it may keep a few bytes for good.
    const LeakChecksOff qtMayLeak;
    int panels = 0;
    bool waited = false;
    for (int step = 1; step <= total; ++step) {
        SCOPED_TRACE(step);
        load();
        chart.FailNextPaintAt(step);
        EXPECT_NO_THROW(QCoreApplication::processEvents());
        ASSERT_FALSE(chart.Armed());
        ASSERT_TRUE(chart.Failed());
        const QImage shown = OnScreen(chart);
        if (shown != reference) {
            ASSERT_EQ(shown, panel) << "neither the picture nor the plain panel";
            ASSERT_TRUE(chart.RepaintPending()) << "a failed paint that nothing repaints";
            ++panels;
            // Not at once: a paint that failed and asked again at once would
            // spin for as long as memory stays short.
            const int paints = chart.Paints();
            QCoreApplication::processEvents();
            ASSERT_EQ(chart.Paints(), paints);
            if (!waited) {
                // The paint asked for comes by itself.
                waited = true;
                ASSERT_TRUE(QTest::qWaitFor([&chart] { return !chart.RepaintPending(); }, 60'000));
                EXPECT_GT(chart.Paints(), paints);
                EXPECT_EQ(OnScreen(chart), reference);
            }
        }
        // A paint that works shows the picture, and the paint asked for
        // above is not needed any more.
        chart.repaint();
        ASSERT_EQ(OnScreen(chart), reference);
        ASSERT_FALSE(chart.RepaintPending());
    }
    std::cout << "[ paint ] " << total << " allocations failed in turn: " << panels
              << " left the plain panel, " << total - panels << " the whole picture\n";
    EXPECT_GT(panels, 0);
}

} // namespace
