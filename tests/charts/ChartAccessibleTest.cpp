#include "platform/charts/ChartAccessible.h"

#include "platform/charts/TChart.h"
#include "platform/charts/TLineSeries.h"
#include "platform/charts/math/ChartTransform.h"
#include "tests/charts/ChartTestSupport.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QtGui/private/qguiapplication_p.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// The numbers are written in the desktop's locale; these cases pin it.
class ChartAccessibility : public ::testing::Test {
protected:
    // previous_ is made first, from the locale in force before.
    ChartAccessibility() { QLocale::setDefault(QLocale::c()); }
    ~ChartAccessibility() override { QLocale::setDefault(previous_); }
    ChartAccessibility(const ChartAccessibility&) = delete;
    ChartAccessibility& operator=(const ChartAccessibility&) = delete;

    static QAccessibleInterface* Of(TChart& chart) {
        return QAccessible::queryAccessibleInterface(&chart);
    }

private:
    QLocale previous_;
};

TEST_F(ChartAccessibility, DescriptionTellsTheFirstSeriesPointCountAndRanges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::function<void(TLineSeries&)> fill;
        QString description;
    } rows[] = {
        {"Empty", [](TLineSeries&) {}, "Series1: no points."},
        {"OnePoint", [](TLineSeries& s) { Load(s, {42}); }, "Series1: 1 point, x 0, y 42."},
        {"ThreePoints",
         [](TLineSeries& s) {
             Load(s, {5, 7, 6});
         },
         "Series1: 3 points, x from 0 to 2, y from 5 to 7."},
        {"NegativeAndFractional",
         [](TLineSeries& s) {
             Load(s, {-2.5, 1e6, 0.125, -2147483648.0});
         },
         "Series1: 4 points, x from 0 to 3, y from -2147483648 to 1000000."},
        {"TitledSeries",
         [](TLineSeries& s) {
             s.SetTitle(QStringLiteral("Rates"));
             Load(s, {1, 2});
         },
         "Rates: 2 points, x from 0 to 1, y from 1 to 2."},
        {"NothingFinite",
         [nan](TLineSeries& s) {
             s.AddXY(0, nan);
             s.AddXY(1, nan);
         },
         "Series1: 2 points, none with a finite x and y."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Chart1Window window;
        row.fill(*window.Series1);
        // The other series never count, whatever they hold.
        window.Chart->Series(1)->AddXY(100, 100);
        QAccessibleInterface* const chart = Of(*window.Chart);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->role(), QAccessible::Chart);
        EXPECT_EQ(chart->text(QAccessible::Description), row.description);
    }
}

TEST_F(ChartAccessibility, NameIsTheTitleUnlessTheWidgetIsNamed) {
    Chart1Window window;
    QAccessibleInterface* const chart = Of(*window.Chart);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->text(QAccessible::Name), "EUR / USD");

    window.Chart->Title()->SetText({QStringLiteral("EUR"), QStringLiteral("USD")});
    EXPECT_EQ(chart->text(QAccessible::Name), "EUR USD");

    window.Chart->setAccessibleName(QStringLiteral("Rates"));
    window.Chart->setAccessibleDescription(QStringLiteral("Closing rates"));
    EXPECT_EQ(chart->text(QAccessible::Name), "Rates");
    EXPECT_EQ(chart->text(QAccessible::Description), "Closing rates");
}

TEST_F(ChartAccessibility, ChartWithoutSeriesSaysSo) {
    TChart chart;
    QAccessibleInterface* const accessible = Of(chart);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Description), "No series.");
}

// Every description-changed event a screen reader would be sent, with the
// description it would read at that moment. Qt sends events only while a
// screen reader listens, so the platform's accessibility is switched on as
// Qt's own accessibility tests do. Qt takes the handler as a plain function,
// so what it records lives in one place for the whole process.
class DescriptionEvents {
public:
    DescriptionEvents() : wasActive_(Platform().isActive()) {
        Told().clear();
        previous_ = QAccessible::installUpdateHandler(&Record);
        Platform().setActive(true);
    }
    ~DescriptionEvents() {
        QAccessible::installUpdateHandler(previous_);
        Platform().setActive(wasActive_);
    }
    DescriptionEvents(const DescriptionEvents&) = delete;
    DescriptionEvents& operator=(const DescriptionEvents&) = delete;

    /// The descriptions told for `object` since the last call, once the event
    /// loop has run as it does after every click or mouse event.
    std::vector<std::string> TakeFor(const QObject* object) {
        QCoreApplication::processEvents();
        std::vector<std::string> told;
        for (const auto& [sender, description] : std::exchange(Told(), {})) {
            if (sender == object) {
                told.push_back(description.toStdString());
            }
        }
        return told;
    }

private:
    static QPlatformAccessibility& Platform() {
        return *QGuiApplicationPrivate::platformIntegration()->accessibility();
    }
    static std::vector<std::pair<const QObject*, QString>>& Told() {
        static std::vector<std::pair<const QObject*, QString>> told;
        return told;
    }
    static void Record(QAccessibleEvent* event) {
        if (event->type() == QAccessible::DescriptionChanged) {
            Told().emplace_back(event->object(),
                                event->accessibleInterface()->text(QAccessible::Description));
        }
    }

    const bool wasActive_;
    QAccessible::UpdateHandler previous_ = nullptr;
};

TEST_F(ChartAccessibility, ScreenReaderIsToldOfEveryChangeOfWhatTheChartShows) {
    Chart1Window window;
    TChart& chart = *window.Chart;
    DescriptionEvents events;
    const std::string three = "Series1: 3 points, x from 0 to 2, y from 5 to 7.";

    Load(*window.Series1, {5, 7, 6});
    EXPECT_EQ(events.TakeFor(&chart), std::vector<std::string>{three});
    // The same points again change nothing that could be told.
    Load(*window.Series1, {5, 7, 6});
    EXPECT_EQ(events.TakeFor(&chart), std::vector<std::string>{});

    // A zoom is told once it has come to rest, not at each of its frames.
    chart.SetAnimatedZoom(true);
    chart.ZoomRect(QRectF(QPointF(chart.Transform().PlotToPixels(0.5, 6.5)),
                          QPointF(chart.Transform().PlotToPixels(1.5, 5.5))));
    FinishAnimation(chart);
    const std::vector<std::string> zoomed = events.TakeFor(&chart);
    ASSERT_EQ(zoomed.size(), 1);
    EXPECT_EQ(zoomed.front().rfind(three + " Shown: x from 0.5", 0), 0U) << zoomed.front();

    // A scroll, when the drag ends.
    const QPoint from(300, 200);
    SendMouse(chart, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    SendMouse(chart, QEvent::MouseMove, from + QPoint(40, 0), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(events.TakeFor(&chart), std::vector<std::string>{});
    SendMouse(chart, QEvent::MouseMove, from + QPoint(80, 0), Qt::NoButton, Qt::RightButton);
    SendMouse(chart, QEvent::MouseButtonRelease, from + QPoint(80, 0), Qt::RightButton,
              Qt::NoButton);
    const std::vector<std::string> scrolled = events.TakeFor(&chart);
    ASSERT_EQ(scrolled.size(), 1);
    EXPECT_NE(scrolled.front(), zoomed.front());
    EXPECT_EQ(scrolled.front(), ChartDescription(chart).toStdString());

    chart.SetAnimatedZoom(false);
    chart.UndoZoom();
    EXPECT_EQ(events.TakeFor(&chart), std::vector<std::string>{three});

    // Emptied by a click on a missing file.
    window.Series1->Clear();
    EXPECT_EQ(events.TakeFor(&chart), std::vector<std::string>{"Series1: no points."});
}

} // namespace
