#pragma once

#include "platform/forms/RepaintScheduler.h"

#include <QLabel>
#include <QMargins>
#include <QMessageBox>
#include <QSize>
#include <QString>
#include <QTextLayout>

class QEvent;
class QPaintEvent;
class QShowEvent;
class QWidget;

// Plain text in lines that break between words where they can and inside a
// word where it is longer than the line, so that every character is shown.
// A record that is not a number is one long word, and a message box's own
// label lets such a word run past its edge, cutting off its end.
class WrappingLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrappingLabel(const QString& text, QWidget* parent = nullptr);

    /// As wide as the text on one line, but no wider than a comfortable line
    /// of about 80 characters nor than half the screen; as high as the lines
    /// at that width.
    QSize sizeHint() const override;
    /// The same: the label does not give up width for height.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    /// The lines the text is painted in at the label's present width, in the
    /// label's coordinates; a line feed in the text starts a new line.
    const QTextLayout& Layout() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// Lays the text out in lines at most `width` pixels long (no limit when
    /// negative) and returns the height of all lines.
    qreal LayOut(QTextLayout& layout, qreal width) const;
    int NaturalWidth() const;

    mutable QTextLayout layout_;
    mutable int laidOutWidth_ = -1;
    mutable int naturalWidth_ = -1;
    RepaintScheduler repaint_{*this};
};

// The application's error display: a modal box with the stop icon, one OK
// button and the text as plain text, whole, in a box that fits the screen.
// It is a QMessageBox in everything else (keyboard, copying its text with
// Ctrl+C, the alert it raises for screen readers); only its text is shown by
// a WrappingLabel in place of the box's own label, whose text() stays the
// box's text().
class ErrorBox : public QMessageBox {
    Q_OBJECT

public:
    ErrorBox(const QString& caption, const QString& text, QWidget* parent = nullptr);

    /// The label that shows the text.
    const WrappingLabel* TextLabel() const { return label_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// Sizes the box for its text: as wide as the text needs up to the
    /// screen's width, as high as its lines need; centres it over its window
    /// (else on the screen) and inside the screen.
    void FitToText();
    /// The window manager's frame round the box; none without a manager.
    QMargins WindowFrame() const;

    WrappingLabel* label_ = nullptr;
    QMargins fittedFrame_{-1, -1, -1, -1}; // the window frame FitToText last counted
    RepaintScheduler repaint_{*this};
};
