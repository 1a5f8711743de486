#pragma once

#include "platform/forms/TColor.h"

#include <QFont>
#include <QObject>
#include <QString>

// The font of a form or a chart element as its description gives it. Height
// follows the description's convention: negative is the character height in
// pixels at 96 PPI, positive the cell height including internal leading.
class TFont : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TFontCharset Charset READ Charset WRITE SetCharset)
    Q_PROPERTY(TFontStyles Style READ Style WRITE SetStyle)

public:
    enum TFontCharset { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1 };
    Q_ENUM(TFontCharset)

    enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

    explicit TFont(QObject* parent = nullptr) : QObject(parent) {}

    QString Name() const { return name_; }
    void SetName(const QString& name);
    int Height() const { return height_; }
    void SetHeight(int height);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset charset);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);

    /// The font to paint with, sized in logical pixels.
    QFont ToQFont() const;

signals:
    void Changed();

private:
    QString name_ = QStringLiteral("MS Sans Serif");
    int height_ = -11;
    TColor color_ = clWindowText;
    TFontCharset charset_ = DEFAULT_CHARSET;
    TFontStyles style_;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TFont::TFontStyles)
