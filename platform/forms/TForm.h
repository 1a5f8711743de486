#pragma once

#include "platform/forms/ClassRegistry.h"
#include "platform/forms/RepaintScheduler.h"
#include "platform/forms/TColor.h"
#include "platform/forms/TFont.h"

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

// A top-level window made from its stored description. Left, Top, Width and
// Height are the outer frame where a window manager draws one; without a frame
// the client area takes the whole size. Children keep their design place and
// size whatever happens to the window.
class TForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont* Font READ Font CONSTANT)
    Q_PROPERTY(int PixelsPerInch READ PixelsPerInch WRITE SetPixelsPerInch)
    Q_PROPERTY(int TextHeight READ TextHeight WRITE SetTextHeight)

public:
    explicit TForm(QWidget* parent = nullptr);

    int Left() const { return x(); }
    void SetLeft(int left);
    int Top() const { return y(); }
    void SetTop(int top);
    int Width() const { return frameGeometry().width(); }
    void SetWidth(int width);
    int Height() const { return frameGeometry().height(); }
    void SetHeight(int height);
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    /// The font of the form's widgets; changes apply at once.
    TFont* Font() const { return font_; }
    /// The text size the geometry was designed at; Qt's high-DPI scaling does
    /// the scaling, so this is kept for the description's sake only.
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int pixelsPerInch) { pixelsPerInch_ = pixelsPerInch; }
    int TextHeight() const { return textHeight_; }
    void SetTextHeight(int textHeight) { textHeight_ = textHeight; }
    /// Whether an event of the window ran out of memory and the window is to
    /// be painted again shortly.
    bool RepaintPending() const { return repaint_.Pending(); }

protected:
    /// Builds this form from its description (the JSON form of the layout
    /// files): sets the form's properties, makes every component through
    /// `classes`, writes each into the field of its name, binds its events to
    /// this form's methods and applies the keyboard order. Call it from the
    /// most derived constructor. Any fault raises Exception with a message
    /// that begins with the full key path ("Form1.Chart1.Title.Font.Colour:
    /// unknown property"); nothing is skipped.
    void LoadDescription(const QByteArray& json, const ClassRegistry& classes);

    /// The same for a description stored at `path` (a ":/..." resource or a
    /// file); a missing or unreadable one raises Exception too.
    void LoadDescriptionFrom(const QString& path, const ClassRegistry& classes);

    /// Fits the frame to the design size once the window manager's frame is
    /// known; derived forms that override it call it. An event that runs out
    /// of memory is dropped, and the window painted again a little later.
    bool event(QEvent* event) override;

private:
    void ApplyDesignSize();
    void FitFrameOnce();
    void ApplyAppearance();

    TFont* font_;
    TColor color_ = clBtnFace;
    QSize designSize_{-1, -1}; // outer size as designed, in logical pixels; -1 where unset
    QPoint designPosition_;    // outer top-left as designed, in logical pixels
    bool positioned_ = false;  // whether the description placed the window at all
    bool frameFitted_ = false;
    int pixelsPerInch_ = 96;
    int textHeight_ = 13;
    RepaintScheduler repaint_{*this};
};
