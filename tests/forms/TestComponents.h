#pragma once

#include "platform/forms/ClassRegistry.h"
#include "platform/forms/TBrush.h"
#include "platform/forms/TButton.h"
#include "platform/forms/TColor.h"
#include "platform/forms/TControl.h"
#include "platform/forms/TFont.h"
#include "platform/forms/TForm.h"

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QStringList>
#include <functional>
#include <ostream>
#include <string>

// Tiny component classes of the tests alone: one of every kind of property a
// description can set, so the reader is tested without the real chart.

class TTestLabel : public QObject {
    Q_OBJECT
    Q_PROPERTY(TFont* Font READ Font CONSTANT)

public:
    explicit TTestLabel(QObject* parent) : QObject(parent), font_(new TFont(this)) {}
    TFont* Font() const { return font_; }

private:
    TFont* font_;
};

class TGauge : public TControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(bool Lit MEMBER Lit)
    Q_PROPERTY(QStringList Lines MEMBER Lines)
    Q_PROPERTY(TColor Shade MEMBER Shade)
    Q_PROPERTY(TEdge Edge MEMBER Edge)
    Q_PROPERTY(TMarks Marks READ Marks WRITE SetMarks)
    Q_PROPERTY(TBrush* Face READ Face CONSTANT)
    Q_PROPERTY(TTestLabel* Label READ Label CONSTANT)
    Q_PROPERTY(int Reading READ Reading)
    Q_PROPERTY(QRect Area MEMBER Area)

public:
    enum TEdge { edFlat, edRaised, edSunken };
    Q_ENUM(TEdge)
    enum TMark { mkTop = 1, mkBottom = 2, mkLeft = 4 };
    Q_DECLARE_FLAGS(TMarks, TMark)
    Q_FLAG(TMarks)

    explicit TGauge(QWidget* parent)
        : TControl(parent), face_(new TBrush(this)), label_(new TTestLabel(this)) {
        setFocusPolicy(Qt::StrongFocus);
    }
    TBrush* Face() const { return face_; }
    TTestLabel* Label() const { return label_; }
    int Reading() const { return 0; }
    // moc cannot write a flags property through MEMBER.
    TMarks Marks() const { return marks_; }
    void SetMarks(TMarks marks) { marks_ = marks; }

    QString Caption;
    double Ratio = 0;
    bool Lit = false;
    QStringList Lines;
    TColor Shade;
    TEdge Edge = edFlat;
    QRect Area;

private:
    TMarks marks_;
    TBrush* face_;
    TTestLabel* label_;
};

// A non-widget part that only lives inside a gauge, as a series lives in a chart.
class TDot : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Size MEMBER Size)

public:
    explicit TDot(TGauge& gauge) : QObject(&gauge) {}
    int Size = 0;
};

// A form with one field of each component class, a handler and a method that
// has the wrong shape for one.
class TTestForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TGauge* Gauge1 MEMBER Gauge1)
    Q_PROPERTY(TDot* Dot1 MEMBER Dot1)
    Q_PROPERTY(TGauge* Gauge2 MEMBER Gauge2)
    Q_PROPERTY(TButton* Button1 MEMBER Button1)
    Q_PROPERTY(int Count MEMBER Count)

public:
    TTestForm() = default;

    void Load(const QByteArray& json);
    void LoadFrom(const QString& path);

    Q_INVOKABLE void Button1Click(QObject* Sender);
    Q_INVOKABLE void Refresh() {}

    TGauge* Gauge1 = nullptr;
    TDot* Dot1 = nullptr;
    TGauge* Gauge2 = nullptr;
    TButton* Button1 = nullptr;
    int Count = 0;

    /// Every sender Button1Click was called with, in order.
    QList<QObject*> Senders;
    /// Run by Button1Click after it has noted the sender; may throw.
    std::function<void()> OnButton1Click;
};

// Forms that load in their constructor, as CreateForm needs; without Q_OBJECT
// they keep TTestForm's class name and so its descriptions.
class TLoadedForm : public TTestForm {
public:
    TLoadedForm();
};

class TFaultyForm : public TTestForm {
public:
    TFaultyForm();
};

/// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

/// The forms classes plus TGauge and TDot.
ClassRegistry TestClasses();

/// A description of TTestForm that uses every kind of value once: the form
/// at (192, 114) 967 x 577; Gauge2 (TabOrder 2), Button1 (TabOrder 1) and
/// Gauge1 (TabOrder 0) made in that order, so creation order and keyboard
/// order differ; Dot1 inside Gauge1.
QByteArray GoodDescription();
