#pragma once

#include <QColor>
#include <QMetaType>
#include <QPalette>
#include <cstdint>
#include <optional>
#include <string_view>

// A colour as form descriptions write it: 0x00BBGGRR, red in the lowest byte.
// A value whose top byte is 0xFF names a role of the desktop palette instead,
// so that clBtnFace and clWindowText follow the user's colour scheme.
struct TColor {
    std::uint32_t Value = 0;

    friend bool operator==(TColor, TColor) = default;
};
Q_DECLARE_METATYPE(TColor)

constexpr std::uint32_t SystemColorFlag = 0xFF000000U;

constexpr TColor SystemColor(QPalette::ColorRole role) {
    return TColor{SystemColorFlag | static_cast<std::uint32_t>(role)};
}

constexpr TColor RgbColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return TColor{static_cast<std::uint32_t>(red) | (static_cast<std::uint32_t>(green) << 8U) |
                  (static_cast<std::uint32_t>(blue) << 16U)};
}

inline constexpr TColor clBlack = RgbColor(0, 0, 0);
inline constexpr TColor clWhite = RgbColor(255, 255, 255);
inline constexpr TColor clRed = RgbColor(255, 0, 0);
inline constexpr TColor clBlue = RgbColor(0, 0, 255);
inline constexpr TColor clBtnFace = SystemColor(QPalette::Button);
inline constexpr TColor clWindowText = SystemColor(QPalette::WindowText);

/// The colour of a name such as "clBlue"; nullopt for a name we do not know.
std::optional<TColor> ColorFromName(std::string_view name);

/// A colour from a form description's number: any value of 0 to 0x00FFFFFF,
/// or a palette role as made by SystemColor; nullopt otherwise.
std::optional<TColor> ColorFromNumber(double number);

/// The colour to paint with; palette roles are looked up in `palette`.
QColor ToQColor(TColor color, const QPalette& palette);

/// The same, with the application's current palette.
QColor ToQColor(TColor color);
