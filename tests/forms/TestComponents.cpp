/*
 * Builds the forms and component classes that the form tests load. A load hands the JSON, or the
 * path to it, to the form's loader together with a fresh registry from TestClasses, whose
 * factories make the parts. Button1Click then records the clicks and runs whatever handler a test
 * has set.
 */
#include "tests/forms/TestComponents.h"

#include "platform/forms/FormsClasses.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

void TTestForm::Load(const QByteArray& json) {
    LoadDescription(json, TestClasses());
}

void TTestForm::LoadFrom(const QString& path) {
    LoadDescriptionFrom(path, TestClasses());
}

TLoadedForm::TLoadedForm() {
    Load(GoodDescription());
}

// Left is a string where an integer is needed, so the load throws inside the constructor and no
// form object results.
TFaultyForm::TFaultyForm() {
    Load(R"({"class": "TTestForm", "name": "Form1", "properties": {"Left": "x"}})");
}

void TTestForm::Button1Click(QObject* Sender) {
    // Noted first, so that a handler that throws still leaves its sender in the list.
    Senders.append(Sender);
    if (OnButton1Click) {
        OnButton1Click();
    }
}

ClassRegistry TestClasses() {
    ClassRegistry classes;
    RegisterFormsClasses(classes);
    classes.Register(QStringLiteral("TGauge"), [](QObject& parent) -> QObject* {
        return new TGauge(qobject_cast<QWidget*>(&parent));
    });
    classes.Register(QStringLiteral("TDot"), [](QObject& parent) -> QObject* {
        auto* const gauge = qobject_cast<TGauge*>(&parent);
        // qobject_cast gives null for any other kind of parent, and TDot takes a reference, so
        // this has to come before *gauge.
        if (gauge == nullptr) {
            throw Exception("a TDot must be placed on a TGauge");
        }
        return new TDot(*gauge);
    });
    return classes;
}

QByteArray GoodDescription() {
    // Tests compare against these numbers, such as Button1's 888, 160, 51, 25, so change both
    // together. Marks combines mkTop (1) and mkLeft (4) to 5.
    return R"({
  "class": "TTestForm", "name": "Form1",
  "properties": {
    "Left": 192, "Top": 114, "Width": 967, "Height": 577, "Caption": "Form1", "Color": "clBtnFace",
    "Font": {"Name": "MS Sans Serif", "Height": -11, "Color": "clWindowText",
             "Charset": "DEFAULT_CHARSET", "Style": []},
    "PixelsPerInch": 96, "TextHeight": 13
  },
  "components": [
    {"class": "TGauge", "name": "Gauge2", "properties": {
      "Left": 9, "Top": 540, "Width": 20, "Height": 20, "TabOrder": 2}},
    {"class": "TButton", "name": "Button1", "properties": {
      "Left": 888, "Top": 160, "Width": 51, "Height": 25, "Caption": "Button1", "TabOrder": 1,
      "OnClick": "Button1Click"}},
    {"class": "TGauge", "name": "Gauge1", "properties": {
      "Left": 9, "Top": 8, "Width": 856, "Height": 529, "TabOrder": 0,
      "Caption": "EUR / USD", "Ratio": 0.25, "Lit": true, "Lines": ["first", "second"],
      "Shade": 16252887, "Edge": "edSunken", "Marks": ["mkTop", "mkLeft"],
      "Face": {"Color": "clWhite", "Style": "bsClear"},
      "Label": {"Font": {"Height": -12, "Color": "clBlue", "Style": ["fsBold"]}}},
     "components": [{"class": "TDot", "name": "Dot1", "properties": {"Size": 3}}]}
  ]
})";
}
