#include "platform/forms/TFont.h"

#include <cmath>
#include <cstdlib>

void TFont::SetName(const QString& name) {
    name_ = name;
    emit Changed();
}

void TFont::SetHeight(int height) {
    height_ = height;
    emit Changed();
}

void TFont::SetColor(TColor color) {
    color_ = color;
    emit Changed();
}

void TFont::SetCharset(TFontCharset charset) {
    charset_ = charset;
    emit Changed();
}

void TFont::SetStyle(TFontStyles style) {
    style_ = style;
    emit Changed();
}

QFont TFont::ToQFont() const {
    QFont font(name_);
    // A positive height counts the internal leading as well; about a fifth of
    // the cell is leading for the usual sans-serif faces.
    const int pixels = height_ < 0 ? -height_ : static_cast<int>(std::lround(height_ * 0.8));
    font.setPixelSize(pixels > 0 ? pixels : 1);
    font.setBold(style_.testFlag(fsBold));
    font.setItalic(style_.testFlag(fsItalic));
    font.setUnderline(style_.testFlag(fsUnderline));
    font.setStrikeOut(style_.testFlag(fsStrikeOut));
    // "MS Sans Serif" and "Arial" are rarely installed on Linux; let
    // fontconfig pick the nearest sans-serif face instead of a serif one.
    font.setStyleHint(QFont::SansSerif);
    return font;
}
