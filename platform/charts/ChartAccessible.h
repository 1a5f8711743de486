#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>

class TChart;

/// What a screen reader is told of a chart's first series: its name, how
/// many points it holds and their x and y range, as in "Series1: 3 points,
/// x from 0 to 2, y from 5 to 7." Numbers are written in the desktop's
/// locale. A zoomed or scrolled chart adds what its axes show, as in
/// " Shown: x from 2 to 5, y from 3 to 6.".
QString ChartDescription(const TChart& chart);

// A chart as a screen reader meets it: a chart named by its title, described
// by ChartDescription. The chart's accessible name and description, where
// set, come first.
class ChartAccessible : public QAccessibleWidget {
public:
    explicit ChartAccessible(TChart* chart);

    QString text(QAccessible::Text kind) const override;

private:
    const TChart& Chart() const;
};

/// Makes Qt's accessibility give every TChart a ChartAccessible; each call
/// after the first does nothing.
void InstallChartAccessible();
