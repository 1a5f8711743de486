#include "platform/charts/ChartAccessible.h"

#include "platform/charts/TChart.h"
#include "platform/charts/TLineSeries.h"

#include <QLocale>
#include <QObject>
#include <QStringList>
#include <mutex>

namespace {

QString Number(double value) {
    // Enough digits to tell the values of a value file apart, no more.
    return QLocale().toString(value, 'g', 15);
}

QAccessibleInterface* ChartFactory(const QString& className, QObject* object) {
    if (className != QLatin1String(TChart::staticMetaObject.className())) {
        return nullptr;
    }
    auto* const chart = qobject_cast<TChart*>(object);
    return chart != nullptr ? new ChartAccessible(chart) : nullptr;
}

} // namespace

QString ChartDescription(const TChart& chart) {
    if (chart.SeriesCount() == 0) {
        return QObject::tr("No series.");
    }
    const TLineSeries& series = *chart.Series(0);
    QString name = !series.Title().isEmpty() ? series.Title() : series.objectName();
    if (name.isEmpty()) {
        name = QObject::tr("The first series");
    }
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
    return QObject::tr("%1: %2 points, x from %3 to %4, y from %5 to %6.")
        .arg(name, QLocale().toString(count), Number(series.MinXValue()),
             Number(series.MaxXValue()), Number(series.MinYValue()), Number(series.MaxYValue()));
}

ChartAccessible::ChartAccessible(TChart* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}

const TChart& ChartAccessible::Chart() const {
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
