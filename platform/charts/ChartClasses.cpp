/*
 * Teaches a class registry to make charts and their series, each from the parent it is to sit in;
 * a parent of the wrong kind raises an Exception that names the parent's class.
 */
#include "platform/charts/ChartClasses.h"

#include "platform/charts/TChart.h"
#include "platform/charts/TLineSeries.h"
#include "platform/rtl/Exception.h"

#include <QWidget>
#include <string>

namespace {

std::string KindOf(const QObject& object) {
    return object.metaObject()->className();
}

} // namespace

void RegisterChartClasses(ClassRegistry& classes) {
    classes.Register(QStringLiteral("TChart"), [](QObject& parent) -> QObject* {
        auto* const window = qobject_cast<QWidget*>(&parent);
        if (window == nullptr) {
            throw Exception("TChart must be placed on a window control, not on a " +
                            KindOf(parent));
        }
        return new TChart(window);
    });
    classes.Register(QStringLiteral("TLineSeries"), [](QObject& parent) -> QObject* {
        auto* const chart = qobject_cast<TChart*>(&parent);
        if (chart == nullptr) {
            throw Exception("TLineSeries must belong to a TChart, not to a " + KindOf(parent));
        }
        // The chart makes the series itself, so there is no separate object to attach, and its
        // parent must exist first.
        return chart->AddSeries();
    });
}
