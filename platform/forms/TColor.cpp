/*
 * Turns names and plain numbers into TColor values, giving nullopt for what it does not accept,
 * and resolves a TColor to a QColor, through a palette when it names a role.
 */
#include "platform/forms/TColor.h"

#include <QGuiApplication>
#include <array>
#include <cmath>
#include <utility>

std::optional<TColor> ColorFromName(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, TColor>, 6> names{{
        {"clBlack", clBlack},
        {"clWhite", clWhite},
        {"clRed", clRed},
        {"clBlue", clBlue},
        {"clBtnFace", clBtnFace},
        {"clWindowText", clWindowText},
    }};
    for (const auto& [known, color] : names) {
        if (known == name) {
            return color;
        }
    }
    return std::nullopt;
}

std::optional<TColor> ColorFromNumber(double number) {
    // Written as a negation so that NaN, which fails every comparison, is refused too; the range
    // must hold before the cast below, which is undefined outside it.
    if (!(number >= 0 && number <= 0xFFFFFFFF) || std::trunc(number) != number) {
        return std::nullopt;
    }
    const auto value = static_cast<std::uint32_t>(number);
    if (value <= 0x00FFFFFFU) {
        return TColor{value};
    }
    const std::uint32_t role = value & ~SystemColorFlag;
    // 0xFF000001 leaves role 1 and passes; 0x01000000 fails, as its top byte is not 0xFF.
    if ((value & SystemColorFlag) == SystemColorFlag && role < QPalette::NColorRoles) {
        return TColor{value};
    }
    return std::nullopt;
}

QColor ToQColor(TColor color, const QPalette& palette) {
    if ((color.Value & SystemColorFlag) == SystemColorFlag) {
        const auto role = static_cast<QPalette::ColorRole>(color.Value & ~SystemColorFlag);
        // The Active group is used even for a window without focus.
        return palette.color(QPalette::Active, role);
    }
    return {static_cast<int>(color.Value & 0xFFU), static_cast<int>((color.Value >> 8U) & 0xFFU),
            static_cast<int>((color.Value >> 16U) & 0xFFU)};
}

QColor ToQColor(TColor color) {
    return ToQColor(color, QGuiApplication::palette());
}
