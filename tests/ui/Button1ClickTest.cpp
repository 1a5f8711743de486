#include "ChartPicture.h"
#include "platform/charts/ChartLayout.h"
#include "platform/charts/TChart.h"
#include "platform/charts/TLineSeries.h"
#include "platform/forms/TApplication.h"
#include "platform/forms/TColor.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/TemporaryWorkingDirectory.h"
#include "tests/support/WriteFile.h"
#include "ui/Unit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <QXmlStreamReader>
#include <cmath>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The loaded points' colour as it is painted.
QColor LoadedBlue() {
    return ToQColor(LoadedPointColor);
}

const QColor markerGreen(41, 214, 71);

struct Point {
    double x;
    double y;
    TColor colour;
    QString label;

    friend bool operator==(const Point&, const Point&) = default;
    friend void PrintTo(const Point& point, std::ostream* out) {
        *out << "(" << point.x << ", " << point.y << ", 0x" << std::hex << point.colour.Value
             << std::dec << ", \"" << point.label.toStdString() << "\")";
    }
};

std::vector<Point> PointsOf(const TLineSeries& series) {
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(series.Count()));
    for (int i = 0; i < series.Count(); ++i) {
        points.push_back(
            {series.XValue(i), series.YValue(i), series.ValueColor(i), series.Label(i)});
    }
    return points;
}

std::vector<Point> BluePoints(const std::vector<double>& values) {
    std::vector<Point> points;
    points.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        points.push_back({static_cast<double>(i), values[i], LoadedPointColor, QString()});
    }
    return points;
}

// Errors are caught by a hook of the test's own, so that a click that should
// stay silent proves it did.
class Button1Click : public ::testing::Test {
protected:
    Button1Click() : previousHook_(Application->OnException) {
        Application->OnException = [this](QObject*, const std::exception& error) {
            errors_.emplace_back(error.what());
        };
    }
    ~Button1Click() override { Application->OnException = previousHook_; }
    Button1Click(const Button1Click&) = delete;
    Button1Click& operator=(const Button1Click&) = delete;

    /// Replaces output.csv with exactly these bytes.
    static void WriteValueFile(const QByteArray& bytes) {
        WriteFile("output.csv",
                  std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    /// Removes output.csv, so that the next load finds no file.
    static void RemoveValueFile() { ASSERT_TRUE(std::filesystem::remove("output.csv")); }

    void Click() { form_.Button1->click(); }
    ChartPicture Picture() const { return ChartPicture(form_.Chart1->grab().toImage()); }

    void ExpectOtherSeriesEmpty() const {
        for (const TLineSeries* series :
             {form_.Series2, form_.Series3, form_.Series4, form_.Series5, form_.Series6}) {
            EXPECT_EQ(series->Count(), 0) << series->objectName().toStdString();
        }
    }

    const TemporaryWorkingDirectory directory_;
    TForm1 form_;
    std::vector<std::string> errors_;

private:
    std::function<void(QObject*, const std::exception&)> previousHook_;
};

TEST_F(Button1Click, DrawsTheFileAsABlueLineWithGreenMarkers) {
    WriteValueFile("5\n7\n6\n");
    Click();

    EXPECT_EQ(PointsOf(*form_.Series1), BluePoints({5, 7, 6}));
    ExpectOtherSeriesEmpty();
    EXPECT_TRUE(errors_.empty());

    const ChartPicture picture = Picture();
    // The points' own blue replaces the series' green for the line; green is
    // left only inside the three small markers.
    EXPECT_GT(picture.Count(LoadedBlue()), 100);
    const std::vector<QRect> markers = picture.Patches(markerGreen);
    ASSERT_EQ(markers.size(), 3U);
    for (const QRect& marker : markers) {
        EXPECT_LE(marker.width(), 5);
        EXPECT_LE(marker.height(), 5);
    }
    // The axes fitted themselves to the points: 7 stands highest, and the
    // three spread across the plot instead of bunching in a corner.
    EXPECT_LT(markers[1].top(), markers[0].top());
    EXPECT_LT(markers[1].top(), markers[2].top());
    EXPECT_GT(markers[2].center().x() - markers[0].center().x(), form_.Chart1->width() / 2);
    EXPECT_GT(markers[0].center().y() - markers[1].center().y(), form_.Chart1->height() / 4);
}

TEST_F(Button1Click, DrawsASingleValueAsAMarkerWithoutLine) {
    WriteValueFile("42\n");
    Click();

    EXPECT_EQ(PointsOf(*form_.Series1), BluePoints({42}));
    const ChartPicture picture = Picture();
    EXPECT_EQ(picture.Count(LoadedBlue()), 0);
    EXPECT_EQ(picture.Patches(markerGreen).size(), 1U);
}

TEST_F(Button1Click, ReplacesThePointsOnEveryClick) {
    WriteValueFile("1\n2\n3\n4\n");
    Click();
    WriteValueFile("5\n7\n6\n");
    Click();
    Click();

    EXPECT_EQ(PointsOf(*form_.Series1), BluePoints({5, 7, 6}));
}

TEST_F(Button1Click, EmptiesTheLineSilentlyWithoutAFile) {
    WriteValueFile("5\n7\n6\n");
    Click();
    RemoveValueFile();
    Click();

    EXPECT_EQ(form_.Series1->Count(), 0);
    EXPECT_TRUE(errors_.empty());
    const ChartPicture picture = Picture();
    EXPECT_EQ(picture.Count(LoadedBlue()), 0);
    EXPECT_EQ(picture.Count(markerGreen), 0);
}

// The stored description with Chart1's first two series swapped, so that the
// series at position 0 is not the one named Series1.
QByteArray SecondSeriesFirst() {
    QFile file(QStringLiteral(":/ui/Unit1.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject form = QJsonDocument::fromJson(file.readAll()).object();
    QJsonArray components = form.value("components").toArray();
    for (QJsonValueRef component : components) {
        QJsonObject chart = component.toObject();
        if (chart.value("name").toString() != "Chart1") {
            continue;
        }
        QJsonArray series = chart.value("components").toArray();
        EXPECT_EQ(series[1].toObject().value("name").toString(), "Series2");
        const QJsonValue first = series[0];
        series[0] = series[1];
        series[1] = first;
        chart["components"] = series;
        component = chart;
    }
    form["components"] = components;
    return QJsonDocument(form).toJson();
}

TEST_F(Button1Click, LoadsTheSeriesAtPositionZeroWhateverItsName) {
    WriteValueFile("5\n7\n6\n");
    const TForm1 form(SecondSeriesFirst(), nullptr);
    ASSERT_EQ(form.Chart1->Series(0), form.Series2);
    ASSERT_EQ(form.Chart1->Series(1), form.Series1);
    form.Button1->click();

    EXPECT_EQ(PointsOf(*form.Chart1->Series(0)), BluePoints({5, 7, 6}));
    for (int i = 1; i < form.Chart1->SeriesCount(); ++i) {
        EXPECT_EQ(form.Chart1->Series(i)->Count(), 0) << "series at position " << i;
    }
    EXPECT_TRUE(errors_.empty());
}

// What the error box showed, read while it was open.
struct SeenBox {
    bool seen = false;
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<QMessageBox::StandardButton> buttons;
};

TEST_F(Button1Click, ShowsABadRecordInAStopBoxAndKeepsTheChart) {
    WriteValueFile("5\n7\n6\n");
    Click();
    const QImage before = Picture().Image();
    WriteValueFile("5\n1.2345\n");

    // The real display this time, not the test's hook; the timer reads the
    // box while its modal loop runs and closes it with its one button.
    Application->OnException = nullptr;
    SeenBox box;
    QTimer reader;
    reader.setInterval(10);
    QObject::connect(&reader, &QTimer::timeout, [&box, &reader] {
        auto* const shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (shown == nullptr) {
            return;
        }
        reader.stop();
        box.seen = true;
        box.text = shown->text();
        box.caption = shown->windowTitle();
        box.icon = shown->icon();
        for (QAbstractButton* const button : shown->buttons()) {
            box.buttons.push_back(shown->standardButton(button));
        }
        if (shown->buttons().isEmpty()) {
            shown->reject();
        } else {
            shown->buttons().front()->click();
        }
    });
    reader.start();
    Click();
    reader.stop();

    ASSERT_TRUE(box.seen);
    // For ErrorBoxCaption below, which runs this test from renamed copies.
    RecordProperty("ErrorBoxCaption", box.caption.toStdString());
    EXPECT_EQ(box.text, "'1.2345' is not a valid integer value.");
    EXPECT_EQ(box.caption, Application->Title());
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, std::vector<QMessageBox::StandardButton>{QMessageBox::Ok});

    EXPECT_EQ(PointsOf(*form_.Series1), BluePoints({5, 7, 6}));
    EXPECT_TRUE(Picture().Image() == before) << "the chart changed after a failed load";
}

// The value of the test property `name` in a GoogleTest XML report, or a
// null string when the report has none.
QString ReportedProperty(const QString& report, const QString& name) {
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QStringLiteral("property") && xml.attributes().value("name") == name) {
            return xml.attributes().value("value").toString();
        }
    }
    return {};
}

// The box takes its caption from the name the program was started under, and
// this binary's own name reads the same before and after the title rule. So
// the bad-record case above runs again from copies named so that it does not.
TEST(ErrorBoxCaption, FollowsTheExecutableNameByTheTitleRule) {
    const struct {
        const char* name;
        const char* fileName;
        const char* caption;
    } rows[] = {
        {"MixedCaseWithExtension", "ValueChart.Bin", "Valuechart"},
        {"NonAsciiCapitals", "X\xC3\x84\xC3\x96.bin", "X\xC3\xA4\xC3\xB6"},
    };
    const TemporaryDirectory directory("valuechart-renamed");
    const std::filesystem::path self = QCoreApplication::applicationFilePath().toStdString();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path copy = directory.Path() / row.fileName;
        std::filesystem::copy_file(self, copy);
        const QString report =
            QString::fromStdString((directory.Path() / (std::string(row.name) + ".xml")).string());
        QProcess child;
        child.start(QString::fromStdString(copy.string()),
                    {QStringLiteral(
                         "--gtest_filter=Button1Click.ShowsABadRecordInAStopBoxAndKeepsTheChart"),
                     QStringLiteral("--gtest_output=xml:") + report});
        ASSERT_TRUE(child.waitForFinished(-1)) << child.errorString().toStdString();
        const std::string output =
            (child.readAllStandardOutput() + child.readAllStandardError()).toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(child.exitCode(), 0) << output;
        EXPECT_EQ(ReportedProperty(report, QStringLiteral("ErrorBoxCaption")).toStdString(),
                  row.caption)
            << output;
    }
}

// The labels follow the desktop's locale, which Qt reads from the environment
// once per process; CTest runs this suite again under en_US and de_DE.
class AxisLabels : public Button1Click {};

struct LabelCase {
    const char* name;
    QByteArray values;
    bool thousands; // some tick is 1000 or more
    bool fractions; // some tick has decimals
};

TEST_F(AxisLabels, UseTheDesktopSeparators) {
    const QLocale desktop = QLocale::system();
    const QByteArray named = qgetenv("LC_ALL");
    if (!named.isEmpty()) {
        // Otherwise a run meant for one locale could pass under another.
        ASSERT_EQ(desktop.name(), QLocale(QString::fromLatin1(named)).name());
    }
    const LabelCase cases[] = {
        {"GroupedThousands", "1000\n3000\n", true, false},
        {"DecimalFractions", "1\n2\n", false, true},
    };
    for (const LabelCase& row : cases) {
        SCOPED_TRACE(row.name);
        WriteValueFile(row.values);
        Click();

        const ChartLayout layout = ComputeChartLayout(*form_.Chart1);
        ASSERT_GE(layout.YTicks.Count, 2);
        bool sawThousands = false;
        bool sawFractions = false;
        for (int i = 0; i < layout.YTicks.Count; ++i) {
            const double value = layout.YTicks.At(i);
            const QString label =
                AxisLabel(value, layout.YTicks.Step, *form_.Chart1->LeftAxis(), false);
            SCOPED_TRACE(label.toStdString());
            // Read back by the desktop's rules every label gives its tick
            // again; written with another locale's separators it would not.
            bool ok = false;
            EXPECT_NEAR(desktop.toDouble(label, &ok), value, 1e-9);
            EXPECT_TRUE(ok);
            const bool whole = value == std::floor(value);
            EXPECT_EQ(label.contains(desktop.decimalPoint()), !whole);
            EXPECT_EQ(label.contains(desktop.groupSeparator()), std::fabs(value) >= 1000);
            sawThousands = sawThousands || std::fabs(value) >= 1000;
            sawFractions = sawFractions || !whole;
        }
        EXPECT_EQ(sawThousands, row.thousands);
        EXPECT_EQ(sawFractions, row.fractions);
    }
}

} // namespace
