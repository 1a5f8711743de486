/*
 * Checks a TForm1 through its properties and fields, then damages its JSON description in one way
 * after another and checks the error that stops the construction. The first test walks a table of
 * property paths with their expected values; the second compares parents, series order and the
 * click handler by the form's fields. The fault test reads the stored description once and gives
 * it to each row's edit, which returns a changed copy, so no row sees the damage of another.
 */
#include "platform/charts/TChart.h"
#include "platform/charts/TChartValueList.h"
#include "platform/charts/TLineSeries.h"
#include "platform/charts/TSeriesPointer.h"
#include "platform/forms/TBrush.h"
#include "platform/forms/TColor.h"
#include "platform/forms/TFont.h"
#include "platform/rtl/Exception.h"
#include "tests/support/ExpectThrowMessage.h"
#include "ui/Unit1.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The value of a dotted property path such as "Chart1.Title.Font.Color",
// read through the meta-objects the way the description was written; an
// invalid QVariant when a step is missing.
QVariant ReadPath(const QObject& root, const QString& path) {
    const QObject* object = &root;
    const QStringList steps = path.split(QLatin1Char('.'));
    // Stops before the last step, which names a value and not an object: "Chart1.Title.Font.Color"
    // goes through three objects, while "Left" skips the loop and is read from the root itself.
    for (qsizetype i = 0; i + 1 < steps.size(); ++i) {
        // A property holding a pointer to a QObject subclass converts to QObject*; a missing
        // property or a plain value gives null and ends the walk.
        object = object->property(steps[i].toUtf8().constData()).value<QObject*>();
        if (object == nullptr) {
            return {};
        }
    }
    return object->property(steps.last().toUtf8().constData());
}

// Text for a failed comparison, such as "int 192". Colours and string lists have branches of their
// own, as toString gives nothing for a list unless it has exactly one element.
std::string Describe(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<TColor>()) {
        return "colour 0x" + QString::number(value.value<TColor>().Value, 16).toStdString();
    }
    if (value.metaType() == QMetaType::fromType<QStringList>()) {
        return "[" + value.toStringList().join(QStringLiteral(", ")).toStdString() + "]";
    }
    // An invalid variant, as ReadPath returns for a missing step, has no type name to build a
    // string from.
    return std::string(value.typeName() != nullptr ? value.typeName() : "invalid") + " " +
           value.toString().toStdString();
}

struct Setting {
    QString path;
    QVariant expected;
};

// Keeps TColor as the variant's type, so that Describe finds its colour branch.
QVariant Colour(TColor colour) {
    return QVariant::fromValue(colour);
}

// Keeps the type of the enum or flag set in the variant instead of a plain number, so a mismatch
// is described with that type's name.
template <class Enum> QVariant Named(Enum value) {
    return QVariant::fromValue(value);
}

// Paths start at the form, and series are reached by the form's own properties too, not through
// Chart1. The rows for one component come first; what the six series share is appended by the loop
// below.
std::vector<Setting> FormSettings() {
    std::vector<Setting> settings = {
        {"Left", 192},
        {"Top", 114},
        {"Width", 967},
        {"Height", 577},
        {"Caption", "Form1"},
        {"Color", Colour(clBtnFace)},
        {"Font.Name", "MS Sans Serif"},
        {"Font.Height", -11},
        {"Font.Color", Colour(clWindowText)},
        {"Font.Charset", Named(TFont::DEFAULT_CHARSET)},
        {"Font.Style", Named(TFont::TFontStyles())},
        {"PixelsPerInch", 96},
        {"TextHeight", 13},

        {"Chart1.Left", 9},
        {"Chart1.Top", 8},
        {"Chart1.Width", 856},
        {"Chart1.Height", 529},
        {"Chart1.Title.Text", QStringList{"EUR / USD"}},
        {"Chart1.Title.Font.Name", "Arial"},
        {"Chart1.Title.Font.Height", -12},
        {"Chart1.Title.Font.Style", Named(TFont::TFontStyles(TFont::fsBold))},
        {"Chart1.Title.Font.Color", Colour(clBlue)},
        {"Chart1.Title.Font.Charset", Named(TFont::DEFAULT_CHARSET)},
        {"Chart1.LeftAxis.AxisValuesFormat", "#,##0.####"},
        {"Chart1.Legend.Visible", false},
        {"Chart1.View3D", false},
        {"Chart1.AnimatedZoom", true},
        {"Chart1.BackWall.Brush.Color", Colour(clWhite)},
        {"Chart1.BackWall.Brush.Style", Named(TBrush::bsClear)},
        {"Chart1.Color", Colour(RgbColor(215, 255, 247))},
        {"Chart1.BevelInner", Named(TChart::bvLowered)},
        {"Chart1.BevelOuter", Named(TChart::bvLowered)},
        {"Chart1.BorderStyle", Named(TChart::bsSingle)},
        {"Chart1.TabOrder", 0},
        // Left at the chart's defaults, but the window relies on them: both
        // axes follow the points, and the mouse zooms (in 8 steps) and scrolls.
        {"Chart1.LeftAxis.Automatic", true},
        {"Chart1.BottomAxis.Automatic", true},
        {"Chart1.AllowZoom", true},
        {"Chart1.AnimatedZoomSteps", 8},
        {"Chart1.AllowPanning", Named(TChart::pmBoth)},

        {"Button1.Left", 888},
        {"Button1.Top", 160},
        {"Button1.Width", 51},
        {"Button1.Height", 25},
        {"Button1.Caption", "Button1"},
        {"Button1.TabOrder", 1},
        {"Series1.Pointer.HorizSize", 1},
        {"Series1.Pointer.VertSize", 1},
        {"Series1.Pointer.Brush.Color", Colour(RgbColor(41, 214, 71))},
    };

    // What differs from series to series; the loop adds the values that are the same for all six.
    struct SeriesRow {
        const char* name;
        TColor colour;
        int lineWidth;
        bool markers;
    };
    const SeriesRow series[] = {
        {"Series1", RgbColor(41, 214, 71), 2, true},
        {"Series2", RgbColor(128, 0, 255), 2, false},
        {"Series3", clRed, 2, false},
        {"Series4", RgbColor(255, 128, 0), 2, false},
        {"Series5", clBlack, 1, false},
        {"Series6", clBlue, 1, false},
    };
    for (const SeriesRow& row : series) {
        const QString name = QString::fromLatin1(row.name) + QLatin1Char('.');
        // Fifteen settings for each series, 90 in all. Pointer style and margins are checked even
        // where the pointer is hidden.
        const std::vector<Setting> own = {
            {name + "SeriesColor", Colour(row.colour)},
            {name + "LinePen.Width", row.lineWidth},
            {name + "Pointer.Visible", row.markers},
            {name + "Marks.Visible", false},
            {name + "Marks.ArrowLength", 8},
            {name + "Pointer.Style", Named(TSeriesPointer::psRectangle)},
            {name + "Pointer.InflateMargins", true},
            {name + "XValues.Name", "X"},
            {name + "XValues.Order", Named(TChartValueList::loAscending)},
            {name + "XValues.Multiplier", 1.0},
            {name + "XValues.DateTime", false},
            {name + "YValues.Name", "Y"},
            {name + "YValues.Order", Named(TChartValueList::loNone)},
            {name + "YValues.Multiplier", 1.0},
            {name + "YValues.DateTime", false},
        };
        settings.insert(settings.end(), own.begin(), own.end());
    }
    return settings;
}

TEST(FormDescription, GivesEveryDesignedSetting) {
    const TForm1 form;
    for (const Setting& setting : FormSettings()) {
        SCOPED_TRACE(setting.path.toStdString());
        const QVariant actual = ReadPath(form, setting.path);
        // A mismatch does not end the loop, so one run reports every wrong setting.
        EXPECT_TRUE(actual == setting.expected)
            << "got " << Describe(actual) << ", expected " << Describe(setting.expected);
    }
}

TEST(FormDescription, PlacesComponentsInTheirOwnersInOrder) {
    const TForm1 form;
    EXPECT_EQ(form.objectName(), "Form1");
    // Fatal, as the lines below go through this pointer.
    ASSERT_NE(form.Chart1, nullptr);
    EXPECT_EQ(form.Chart1->parentWidget(), &form);
    EXPECT_EQ(form.Button1->parentWidget(), &form);

    // The click takes series 0, so the list's order is part of the contract.
    const TLineSeries* const fields[] = {form.Series1, form.Series2, form.Series3,
                                         form.Series4, form.Series5, form.Series6};
    // Fatal as well: the loop asks the chart for indexes 0 to 5.
    ASSERT_EQ(form.Chart1->SeriesCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(form.Chart1->Series(i), fields[i]);
        // Names count from 1 and indexes from 0, so index 0 must be "Series1".
        EXPECT_EQ(fields[i]->objectName(), QStringLiteral("Series%1").arg(i + 1));
        EXPECT_EQ(&fields[i]->ParentChart(), form.Chart1);
        EXPECT_EQ(fields[i]->Count(), 0);
    }
    EXPECT_EQ(form.Button1->OnClick().Name(), "Button1Click");
}

// A function that returns a value cannot use ASSERT_TRUE, so a failed open is recorded and the
// caller goes on with empty bytes.
QByteArray StoredDescription() {
    QFile file(QStringLiteral(":/ui/Unit1.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

using Edit = std::function<QByteArray(QByteArray)>;

// Captures by value, since the edit runs after the arguments are gone. The pattern must occur in
// the text: otherwise the row would test an undamaged description.
Edit Replacing(const QString& pattern, const QString& replacement) {
    return [=](const QByteArray& text) {
        QString edited = QString::fromUtf8(text);
        const QRegularExpression expression(pattern);
        EXPECT_TRUE(edited.contains(expression)) << pattern.toStdString();
        // Replaces every match, so a pattern has to be narrow enough to hit just the intended
        // place. The replacement may refer to groups, as \1 does.
        return edited.replace(expression, replacement).toUtf8();
    };
}

// Searches depth first and removes the first component of that name, returning false with the
// owner unchanged if there is none. An owner without "components" reads as an empty array, which
// ends the recursion.
bool RemoveComponent(QJsonObject& owner, const QString& name) {
    QJsonArray components = owner.value("components").toArray();
    for (qsizetype i = 0; i < components.size(); ++i) {
        QJsonObject child = components[i].toObject();
        const bool found = child.value("name").toString() == name;
        if (found) {
            components.removeAt(i);
        } else if (RemoveComponent(child, name)) {
            // JSON values are copies, so a changed child has to be stored back at each level:
            // removing "Series3" rewrites Chart1 in the form's array, then the array in the form.
            components[i] = child;
        } else {
            continue;
        }
        owner["components"] = components;
        return true;
    }
    return false;
}

// Parses and writes the whole text anew, so spacing and key order may change, but the remaining
// components keep their order.
Edit Without(const QString& name) {
    return [=](const QByteArray& text) {
        QJsonObject root = QJsonDocument::fromJson(text).object();
        EXPECT_TRUE(RemoveComponent(root, name)) << name.toStdString();
        return QJsonDocument(root).toJson();
    };
}

struct Fault {
    const char* name;
    Edit edit;
    std::string message;
};

TEST(FormDescription, FaultsStopTheStartWithTheirKeyPath) {
    // The nine rows expect the full message, whose path grows with the nesting. The row that swaps
    // a class needs the re delimiter because its pattern contains the characters that would end a
    // plain raw string; its group carries over the white space between the two keys. The malformed
    // text is 19 characters long, so offset 19 is its end.
    const Fault faults[] = {
        {"DescriptionOfAnotherForm", Replacing(R"("class": "TForm1")", R"("class": "TForm2")"),
         "Form1: the description is of class TForm2, the form is a TForm1"},
        {"UnregisteredClass", Replacing(R"("class": "TChart")", R"("class": "TDBChart")"),
         "Form1.Chart1: unknown class TDBChart"},
        {"MisspeltNestedKey", Replacing(R"("Color": "clBlue")", R"("Colour": "clBlue")"),
         "Form1.Chart1.Title.Font.Colour: unknown property"},
        {"UnknownEnumName",
         Replacing(R"("BevelInner": "bvLowered")", R"("BevelInner": "bvSunken")"),
         "Form1.Chart1.BevelInner: unknown enum name bvSunken"},
        {"UnknownHandler", Replacing(R"("Button1Click")", R"("Button2Click")"),
         "Form1.Button1.OnClick: unknown handler Button2Click"},
        {"ComponentWithoutField", Replacing(R"("name": "Series6")", R"("name": "Series7")"),
         "Form1.Chart1.Series7: the form has no field Series7"},
        {"ComponentOfAnotherKind",
         Replacing(R"re("class": "TLineSeries",(\s*)"name": "Series6")re",
                   R"re("class": "TButton",\1"name": "Series6")re"),
         "Form1.Chart1.Series6: field Series6 of type TLineSeries* cannot hold a TButton"},
        {"FieldLeftUnbound", Without("Button1"), "Form1.Button1: field left unbound"},
        {"MalformedJson", [](const QByteArray&) { return QByteArray(R"({"class": "TForm1",)"); },
         "TForm1: malformed JSON at offset 19: unterminated object"},
    };
    const QByteArray stored = StoredDescription();
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        const QByteArray description = fault.edit(stored);
        // The form is built inside the lambda, so that the constructor's exception reaches the
        // check.
        ExpectThrowMessage<Exception>([&] { const TForm1 form(description, nullptr); },
                                      fault.message);
    }
}

} // namespace
