#pragma once

#include <QObject>
#include <QString>

// The settings of one coordinate of a series' points (its x or its y values).
// The values themselves live in the series, in flat arrays.
class TChartValueList : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TChartListOrder Order READ Order WRITE SetOrder)
    Q_PROPERTY(double Multiplier READ Multiplier WRITE SetMultiplier)
    Q_PROPERTY(bool DateTime READ DateTime WRITE SetDateTime)

public:
    enum TChartListOrder { loNone, loAscending, loDescending };
    Q_ENUM(TChartListOrder)

    explicit TChartValueList(QObject* parent = nullptr, const QString& name = {},
                             TChartListOrder order = loNone);

    QString Name() const { return name_; }
    void SetName(const QString& name);
    /// For the x values: the order the series keeps its points in. Setting
    /// loAscending or loDescending sorts the points already there.
    TChartListOrder Order() const { return order_; }
    void SetOrder(TChartListOrder order);
    /// Factor applied to each value as it is added; points already in the
    /// series keep the values they were given.
    double Multiplier() const { return multiplier_; }
    void SetMultiplier(double multiplier);
    /// Values are day counts since 1899-12-30 (fractions are the time of day),
    /// and the axis showing them labels them as dates.
    bool DateTime() const { return dateTime_; }
    void SetDateTime(bool dateTime);

signals:
    void Changed();
    /// Order changed; the series re-sorts its points.
    void OrderChanged();

private:
    QString name_;
    TChartListOrder order_;
    double multiplier_ = 1;
    bool dateTime_ = false;
};
