/*
 * Loads JSON descriptions into a TTestForm and looks at what the form holds afterwards. The good
 * description is checked value by value, down to nested objects, parents and a click that reaches
 * its handler, and its font is followed into a child widget. The bad ones are run from a table,
 * each on a new form, and have to be refused with an Exception whose message says where the fault
 * lies. Components are tied to the form's fields by name, which is why the tests reach them as
 * form.Gauge1 and the like.
 */
#include "platform/rtl/Exception.h"
#include "tests/forms/TestComponents.h"
#include "tests/support/ExpectThrowMessage.h"

#include <QApplication>
#include <QPalette>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(FormReader, EveryKindOfValueLands) {
    TTestForm form;
    form.Load(GoodDescription());

    EXPECT_EQ(form.objectName(), "Form1");
    EXPECT_EQ(form.windowTitle(), "Form1");
    EXPECT_EQ(form.Color(), clBtnFace);
    // Color() still gives the symbolic clBtnFace, while the palette has to carry the actual
    // colour, which is the application's Button colour in the active group.
    EXPECT_EQ(form.palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Active, QPalette::Button));
    EXPECT_EQ(form.Font()->Height(), -11);
    EXPECT_EQ(form.PixelsPerInch(), 96);
    EXPECT_EQ(form.TextHeight(), 13);

    // These are fatal because everything below dereferences the fields.
    ASSERT_NE(form.Gauge1, nullptr);
    ASSERT_NE(form.Dot1, nullptr);
    ASSERT_NE(form.Button1, nullptr);
    const TGauge& gauge = *form.Gauge1;
    EXPECT_EQ(gauge.objectName(), "Gauge1");
    EXPECT_EQ(gauge.parentWidget(), &form);
    EXPECT_EQ(gauge.geometry(), QRect(9, 8, 856, 529));
    EXPECT_EQ(gauge.Caption, "EUR / USD");
    // 0.25 has an exact binary form, so plain equality holds.
    EXPECT_EQ(gauge.Ratio, 0.25);
    EXPECT_TRUE(gauge.Lit);
    EXPECT_EQ(gauge.Lines, QStringList({"first", "second"}));
    EXPECT_EQ(gauge.Shade, RgbColor(215, 255, 247));
    EXPECT_EQ(gauge.Edge, TGauge::edSunken);
    EXPECT_EQ(gauge.Marks(), TGauge::TMarks(TGauge::mkTop | TGauge::mkLeft));
    EXPECT_EQ(gauge.Face()->Color(), clWhite);
    EXPECT_EQ(gauge.Face()->Style(), TBrush::bsClear);
    // Two levels down: the description's Label object contains a Font object, and the values have
    // to land on the innermost one.
    EXPECT_EQ(gauge.Label()->Font()->Color(), clBlue);
    EXPECT_EQ(gauge.Label()->Font()->Style(), TFont::TFontStyles(TFont::fsBold));
    EXPECT_EQ(gauge.Label()->Font()->Height(), -12);

    // The dot is a field of the form, yet its parent is the gauge it was placed on: the field
    // follows the name, the parent follows the nesting.
    EXPECT_EQ(form.Dot1->parent(), form.Gauge1);
    EXPECT_EQ(form.Dot1->Size, 3);

    EXPECT_EQ(form.Button1->parentWidget(), &form);
    EXPECT_EQ(form.Button1->geometry(), QRect(888, 160, 51, 25));
    EXPECT_EQ(form.Button1->text(), "Button1");
    EXPECT_EQ(form.Button1->OnClick().Name(), "Button1Click");
    // click() emits before it returns, so the handler has already run at the next line. Exactly
    // one sender in the list also shows that the handler was connected once, not twice.
    form.Button1->click();
    EXPECT_EQ(form.Senders, QList<QObject*>{form.Button1});
}

TEST(FormReader, FormFontReachesItsWidgets) {
    TTestForm form;
    form.Load(GoodDescription());
    // Height -11 is the character height in pixels; the button inherits it.
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_EQ(form.Button1->font().pixelSize(), 11);
    // The change comes after loading, so the button has to follow the form's font and not hold a
    // copy taken while it was read. A height of -15 becomes 15 pixels.
    form.Font()->SetHeight(-15);
    EXPECT_EQ(form.Button1->font().pixelSize(), 15);
}

// One row of the table below: json is the complete text given to Load, message the error expected
// for it.
struct BadDescription {
    const char* name;
    QByteArray json;
    std::string message;
};

// The form envelope around a list of components, so each row shows only
// what it breaks.
QByteArray InForm(const char* components) {
    return QByteArray(R"({"class": "TTestForm", "name": "Form1", "components": [)") + components +
           "]}";
}

// Many rows describe only one component and so leave other fields of the form unbound, yet expect
// their own fault to be reported. The check for unbound fields therefore has to come after the
// components and their properties are read; done earlier, it would hide those errors.
TEST(FormReader, EachFaultIsAnErrorNamingItsKeyPath) {
    // Paths run from the form's name through component and property, and list positions count from
    // zero: the 2 in ["a", 2] is Lines[1]. A component without a name is given by its position
    // instead. Malformed JSON yields no form name, so the form's class stands in its place, and
    // offset 39 is the end of that text. The numeric rows sit just past a limit: 2147483648 is one
    // more than a 32-bit int holds, 16777216 one more than 24 bits hold.
    const BadDescription badDescriptions[] = {
        {"UnknownClass", InForm(R"({"class": "TGadget", "name": "Gauge1"})"),
         "Form1.Gauge1: unknown class TGadget"},
        {"UnknownProperty",
         InForm(R"({"class": "TGauge", "name": "Gauge1", "properties": {"Colour": 1}})"),
         "Form1.Gauge1.Colour: unknown property"},
        {"UnknownPropertyDeepInSubObjects", InForm(R"({"class": "TGauge", "name": "Gauge1",
                    "properties": {"Label": {"Font": {"Colour": "clBlue"}}}})"),
         "Form1.Gauge1.Label.Font.Colour: unknown property"},
        {"UnknownFormProperty",
         R"({"class": "TTestForm", "name": "Form1", "properties": {"Title": "x"}})",
         "Form1.Title: unknown property"},
        {"UnknownEnumName",
         InForm(R"({"class": "TGauge", "name": "Gauge1", "properties": {"Edge": "edCurved"}})"),
         "Form1.Gauge1.Edge: unknown enum name edCurved"},
        {"EnumNameOfAnotherEnum",
         InForm(R"({"class": "TGauge", "name": "Gauge1", "properties": {"Edge": "mkTop"}})"),
         "Form1.Gauge1.Edge: unknown enum name mkTop"},
        {"UnknownSetName",
         InForm(
             R"({"class": "TGauge", "name": "Gauge1", "properties": {"Marks": ["mkTop", "mkRight"]}})"),
         "Form1.Gauge1.Marks: unknown set element mkRight"},
        {"SetGivenAsOneName",
         InForm(R"({"class": "TGauge", "name": "Gauge1", "properties": {"Marks": "mkTop"}})"),
         "Form1.Gauge1.Marks: expected an array of names, got a string"},
        {"UnknownHandler",
         InForm(
             R"({"class": "TButton", "name": "Button1", "properties": {"OnClick": "Button1Clik"}})"),
         "Form1.Button1.OnClick: unknown handler Button1Clik"},
        {"HandlerWithoutSender",
         InForm(R"({"class": "TButton", "name": "Button1", "properties": {"OnClick": "Refresh"}})"),
         "Form1.Button1.OnClick: unknown handler Refresh"},
        {"SignalIsNoHandler",
         InForm(
             R"({"class": "TButton", "name": "Button1", "properties": {"OnClick": "destroyed"}})"),
         "Form1.Button1.OnClick: unknown handler destroyed"},
        {"StringForInteger",
         InForm(R"({"class": "TGauge", "name": "Gauge1", "properties": {"Left": "9"}})"),
         "Form1.Gauge1.Left: expected an integer, got a string"},
        {"FractionForInteger",
         InForm(R"({"class": "TGauge", "name": "Gauge1", "properties": {"Left": 9.5}})"),
         "Form1.Gauge1.Left: expected an integer, got 9.5"},
        {"IntegerOutOfRange",
         InForm(R"({"class": "TGauge", "name": "Gauge1", "properties": {"Left": 2147483648}})"),
         "Form1.Gauge1.Left: 2147483648 is out of the integer range"},
        {"ObjectForPlainProperty",
         InForm(
             R"({"class": "TGauge", "name": "Gauge1", "properties": {"Caption": {"Text": "x"}}})"),
         "Form1.Gauge1.Caption: expected a string, got an object"},
        {"NumberForBoolean",
         InForm(R"({"class": "TGauge", "name": "Gauge1", "properties": {"Lit": 1}})"),
         "Form1.Gauge1.Lit: expected true or false, got a number"},
        {"NumberAmongLines",
         InForm(R"({"class": "TGauge", "name": "Gauge1", "properties": {"Lines": ["a", 2]}})"),
         "Form1.Gauge1.Lines[1]: expected a string, got a number"},
        {"UnknownColourName",
         InForm(R"({"class": "TGauge", "name": "Gauge1", "properties": {"Shade": "clPurple"}})"),
         "Form1.Gauge1.Shade: unknown colour name clPurple"},
        {"NumberBeyondColours",
         InForm(R"({"class": "TGauge", "name": "Gauge1", "properties": {"Shade": 16777216}})"),
         "Form1.Gauge1.Shade: 16777216 is not a colour"},
        {"NumberForSubObject",
         InForm(R"({"class": "TGauge", "name": "Gauge1", "properties": {"Face": 3}})"),
         "Form1.Gauge1.Face: expected an object, got a number"},
        {"ReadOnlyProperty",
         InForm(R"({"class": "TGauge", "name": "Gauge1", "properties": {"Reading": 3}})"),
         "Form1.Gauge1.Reading: the property is read-only"},
        {"TypeNoDescriptionCanSet",
         InForm(R"({"class": "TGauge", "name": "Gauge1", "properties": {"Area": [0, 0, 1, 1]}})"),
         "Form1.Gauge1.Area: a property of type QRect cannot be set from a description"},
        {"ComponentWithoutField", InForm(R"({"class": "TGauge", "name": "Gauge3"})"),
         "Form1.Gauge3: the form has no field Gauge3"},
        {"ComponentInFieldOfOtherClass", InForm(R"({"class": "TGauge", "name": "Button1"})"),
         "Form1.Button1: field Button1 of type TButton* cannot hold a TGauge"},
        {"ComponentInPlainField", InForm(R"({"class": "TGauge", "name": "Count"})"),
         "Form1.Count: field Count of type int cannot hold a TGauge"},
        {"FieldLeftUnbound",
         InForm(
             R"({"class": "TGauge", "name": "Gauge1"}, {"class": "TButton", "name": "Button1"})"),
         "Form1.Dot1: field left unbound"},
        {"TwoComponentsOfOneName",
         InForm(R"({"class": "TGauge", "name": "Gauge1"}, {"class": "TGauge", "name": "Gauge1"})"),
         "Form1.Gauge1: a second component of that name"},
        {"ComponentOutsideItsContainer", InForm(R"({"class": "TDot", "name": "Dot1"})"),
         "Form1.Dot1: a TDot must be placed on a TGauge"},
        {"ComponentWithoutName", InForm(R"({"class": "TGauge"})"),
         "Form1.components[0].name: expected a component name, got nothing"},
        {"MisspeltComponentKey",
         InForm(R"({"class": "TGauge", "name": "Gauge1", "propertys": {"Left": 1}})"),
         "Form1.Gauge1: unknown key propertys"},
        {"DescriptionOfAnotherForm", R"({"class": "TForm1", "name": "Form1"})",
         "Form1: the description is of class TForm1, the form is a TTestForm"},
        {"MalformedJson", R"({"class": "TTestForm", "name": "Form1",)",
         "TTestForm: malformed JSON at offset 39: unterminated object"},
    };
    for (const BadDescription& row : badDescriptions) {
        SCOPED_TRACE(row.name);
        // A new form for each row: with a shared one, a Gauge1 bound by an earlier row could be
        // reported as a second component of that name.
        TTestForm form;
        ExpectThrowMessage<Exception>([&] { form.Load(row.json); }, row.message);
        // setProperty on a misspelt name would have added a dynamic property
        // instead of failing; none may exist after a refused description.
        for (const QObject* const part : form.findChildren<QObject*>()) {
            // findChildren searches the whole tree, so parts nested in other parts are looked at
            // too. The object's name is printed to tell which one took the stray property.
            EXPECT_TRUE(part->dynamicPropertyNames().isEmpty()) << part->objectName().toStdString();
        }
    }
}

} // namespace
