#pragma once

#include "platform/rtl/EConvertError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The integer syntax, read from left to right:
//   1. any number of spaces (byte 32 only; a tab is an error);
//   2. at most one sign, "+" or "-", directly before the number;
//   3. either decimal digits whose value lies in -2147483648 to 2147483647, or
//      a hexadecimal number: "$", "x", "X", "0x" or "0X" and at least one
//      hexadecimal digit of either case, at most eight of them significant
//      (leading zeros do not count). A hexadecimal value above 0x7FFFFFFF
//      stands for the negative 32-bit value with the same bits, and a "-"
//      before it negates in 32-bit arithmetic ("-$80000000" is -2147483648);
//   4. nothing after the last digit: trailing blanks, a decimal point, a comma
//      or any other byte make the text invalid, and so does an empty text.

/// The value of `text` by the integer syntax above, or nullopt when `text` does
/// not follow it.
std::optional<std::int32_t> TryStrToInt(std::string_view text) noexcept;

namespace str_to_int_detail {
/// StrToInt for every text, out of line.
std::int32_t StrToIntAnyText(std::string_view text);
} // namespace str_to_int_detail

/// The value of `text` by the integer syntax above. Throws EConvertError with
/// InvalidIntegerMessage(text) when `text` does not follow it.
inline std::int32_t StrToInt(std::string_view text) {
    // One to nine plain digits, the usual record, are always valid and cannot
    // overflow: read them here without a call, the rest out of line.
    if (!text.empty() && text.size() <= 9) {
        std::uint32_t value = 0;
        for (const char c : text) {
            const std::uint32_t digit = static_cast<unsigned char>(c) - std::uint32_t{'0'};
            if (digit > 9U) {
                return str_to_int_detail::StrToIntAnyText(text);
            }
            value = value * 10U + digit;
        }
        return static_cast<std::int32_t>(value);
    }
    return str_to_int_detail::StrToIntAnyText(text);
}

/// "'<text>' is not a valid integer value", with `text` byte for byte (NUL
/// bytes and all). Made in the storage of `text` when it has room for the
/// other 31 bytes, so that a record of any size is held once, not twice.
std::string InvalidIntegerMessage(std::string text);
