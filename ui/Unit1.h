#pragma once

#include "platform/charts/TChart.h"
#include "platform/charts/TLineSeries.h"
#include "platform/forms/TButton.h"
#include "platform/forms/TColor.h"
#include "platform/forms/TForm.h"

#include <QByteArray>
#include <QObject>
#include <QWidget>

/// The colour Button1Click gives every loaded point, RGB (24, 36, 254), in
/// place of the series' own green.
inline constexpr TColor LoadedPointColor{0x00FE2418U};

// The program's main window: a chart of the value file and the button that
// reloads it. Everything it shows is made and placed by its stored
// description; the class only names the components and handles the click.
class TForm1 : public TForm {
    Q_OBJECT
    Q_PROPERTY(TChart* Chart1 MEMBER Chart1)
    Q_PROPERTY(TLineSeries* Series1 MEMBER Series1)
    Q_PROPERTY(TLineSeries* Series2 MEMBER Series2)
    Q_PROPERTY(TLineSeries* Series3 MEMBER Series3)
    Q_PROPERTY(TLineSeries* Series4 MEMBER Series4)
    Q_PROPERTY(TLineSeries* Series5 MEMBER Series5)
    Q_PROPERTY(TLineSeries* Series6 MEMBER Series6)
    Q_PROPERTY(TButton* Button1 MEMBER Button1)

public:
    /// Builds the window from its stored description (the resource
    /// :/ui/Unit1.json). A fault in it raises Exception naming its key path.
    explicit TForm1(QWidget* parent = nullptr);

    /// Builds the window from `description` in place of the stored one, with
    /// the same classes and the same faults.
    TForm1(const QByteArray& description, QWidget* parent);

    /// Loads output.csv from the current directory into the first series of
    /// Chart1, replacing its points, point i at (i, value i) in blue. A failed
    /// read raises its error before the chart is touched; a missing file
    /// empties the series. `Sender` is not used.
    Q_INVOKABLE void Button1Click(QObject* Sender);

    TChart* Chart1 = nullptr;
    TLineSeries* Series1 = nullptr;
    TLineSeries* Series2 = nullptr;
    TLineSeries* Series3 = nullptr;
    TLineSeries* Series4 = nullptr;
    TLineSeries* Series5 = nullptr;
    TLineSeries* Series6 = nullptr;
    TButton* Button1 = nullptr;
};
