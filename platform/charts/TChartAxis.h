#pragma once

#include "platform/forms/TFont.h"
#include "platform/forms/TPen.h"

#include <QObject>
#include <QString>

// One axis of the chart: how its labels read, and which part of the data it
// shows. While Automatic is set the chart fits the axis to the points on every
// paint; zooming and scrolling clear it and keep their own Minimum and Maximum.
class TChartAxis : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString AxisValuesFormat READ AxisValuesFormat WRITE SetAxisValuesFormat)
    Q_PROPERTY(bool Automatic READ Automatic WRITE SetAutomatic)
    Q_PROPERTY(double Minimum READ Minimum WRITE SetMinimum)
    Q_PROPERTY(double Maximum READ Maximum WRITE SetMaximum)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TFont* LabelsFont READ LabelsFont CONSTANT)
    Q_PROPERTY(TPen* Grid READ Grid CONSTANT)

public:
    explicit TChartAxis(QObject* parent = nullptr);

    /// The number pattern of the labels ("#,##0.###" unless set), read with
    /// the desktop locale's group and decimal separators.
    QString AxisValuesFormat() const { return format_; }
    void SetAxisValuesFormat(const QString& format);
    bool Automatic() const { return automatic_; }
    void SetAutomatic(bool automatic);
    /// The lower end of the shown range while Automatic is off.
    double Minimum() const { return minimum_; }
    void SetMinimum(double minimum);
    /// The upper end of the shown range while Automatic is off.
    double Maximum() const { return maximum_; }
    void SetMaximum(double maximum);
    /// Shows [minimum, maximum] from now on and turns Automatic off; the ends
    /// are taken in order, whichever is given first.
    void SetMinMax(double minimum, double maximum);
    /// A hidden axis draws no ticks, grid or labels but still scales the data.
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    TFont* LabelsFont() const { return labelsFont_; }
    /// The grid lines across the plot at each tick; drawn dotted.
    TPen* Grid() const { return grid_; }

signals:
    /// Any setting, the font's and grid's included, changed.
    void Changed();

private:
    QString format_;
    bool automatic_ = true;
    double minimum_ = 0;
    double maximum_ = 0;
    bool visible_ = true;
    TFont* const labelsFont_;
    TPen* const grid_;
};
