/*
 * Puts a chart into words for assistive technology. InstallChartAccessible gives Qt a factory,
 * which wraps a TChart in a ChartAccessible. When Qt asks that object for its name or description,
 * text() answers with what was set on the widget or, failing that, with the title or a sentence on
 * the first series and the current view. No answer is kept, so each one reads the chart as it
 * stands.
 */
#include "platform/charts/ChartAccessible.h"

#include "platform/charts/TChart.h"
#include "platform/charts/TLineSeries.h"
#include "platform/charts/math/ChartTransform.h"

#include <QLocale>
#include <QObject>
#include <QStringList>
#include <mutex>

namespace {

QString Number(double value) {
    // Enough digits to tell the values of a value file apart, no more.
    return QLocale().toString(value, 'g', 15);
}

// The ends of a zoomed or scrolled view fall anywhere between two points;
// six digits say where well enough to be listened to.
QString ViewEnd(double value) {
    return QLocale().toString(value, 'g', 6);
}

// Zoomed or scrolled, the picture shows a part of the points: which part.
QString ShownPart(const TChart& chart) {
    // One axis with fixed limits is enough to report both ranges.
    if (chart.LeftAxis()->Automatic() && chart.BottomAxis()->Automatic()) {
        return {};
    }
    const ChartTransform view = chart.Transform();
    return QObject::tr(" Shown: x from %1 to %2, y from %3 to %4.")
        .arg(ViewEnd(view.XRange().Min), ViewEnd(view.XRange().Max), ViewEnd(view.YRange().Min),
             ViewEnd(view.YRange().Max));
}

QAccessibleInterface* ChartFactory(const QString& className, QObject* object) {
    // Qt offers the class names of an object from the most derived upwards, so a subclass gets
    // here under TChart's name too. Null leaves the object to other factories.
    if (className != QLatin1String(TChart::staticMetaObject.className())) {
        return nullptr;
    }
    auto* const chart = qobject_cast<TChart*>(object);
    return chart != nullptr ? new ChartAccessible(chart) : nullptr;
}

// Of the points alone; the chart holds at least one series.
QString SeriesDescription(const TChart& chart) {
    const TLineSeries& series = *chart.Series(0);
    QString name = !series.Title().isEmpty() ? series.Title() : series.objectName();
    if (name.isEmpty()) {
        name = QObject::tr("The first series");
    }
    // Extents exist only once some point has a finite x and y, so the minimum and maximum are read
    // after both checks below.
    const int count = series.Count();
    if (count == 0) {
        return QObject::tr("%1: no points.").arg(name);
    }
    if (!series.HasExtents()) {
        return count == 1 ? QObject::tr("%1: 1 point, without a finite x and y.").arg(name)
                          : QObject::tr("%1: %2 points, none with a finite x and y.")
                                .arg(name, QLocale().toString(count));
    }
    if (count == 1) {
        return QObject::tr("%1: 1 point, x %2, y %3.")
            .arg(name, Number(series.MinXValue()), Number(series.MinYValue()));
    }
    // The arg() of several strings fills all places in one pass, so a title holding "%2" is not
    // taken for a place itself.
    return QObject::tr("%1: %2 points, x from %3 to %4, y from %5 to %6.")
        .arg(name, QLocale().toString(count), Number(series.MinXValue()),
             Number(series.MaxXValue()), Number(series.MinYValue()), Number(series.MaxYValue()));
}

} // namespace

QString ChartDescription(const TChart& chart) {
    // SeriesDescription reads series 0 unasked, so a chart without series must end here.
    if (chart.SeriesCount() == 0) {
        return QObject::tr("No series.");
    }
    return SeriesDescription(chart) + ShownPart(chart);
}

ChartAccessible::ChartAccessible(TChart* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}

const TChart& ChartAccessible::Chart() const {
    // The constructor takes nothing but a TChart, hence the unchecked cast.
    return *static_cast<const TChart*>(widget());
}

QString ChartAccessible::text(QAccessible::Text kind) const {
    switch (kind) {
    case QAccessible::Name:
        if (!widget()->accessibleName().isEmpty()) {
            return widget()->accessibleName();
        }
        return Chart().Title()->Text().join(QLatin1Char(' '));
    case QAccessible::Description:
        if (!widget()->accessibleDescription().isEmpty()) {
            return widget()->accessibleDescription();
        }
        return ChartDescription(Chart());
    default:
        return QAccessibleWidget::text(kind);
    }
}

void InstallChartAccessible() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(ChartFactory); });
}
