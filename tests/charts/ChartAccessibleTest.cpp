#include "platform/charts/ChartAccessible.h"

#include "platform/charts/TChart.h"
#include "platform/charts/TLineSeries.h"
#include "tests/charts/ChartTestSupport.h"

#include <QAccessible>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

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

} // namespace
