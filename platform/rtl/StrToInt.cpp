#include "platform/rtl/StrToInt.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr int NotAHexDigit = -1;
constexpr std::string_view MessageTail = "' is not a valid integer value";
// What a message adds to the text it quotes.
constexpr std::size_t MessageRoom = 1 + MessageTail.size();

int HexDigitValue(char c) noexcept {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return NotAHexDigit;
}

bool ParseDecimal(const char* p, const char* end, bool negative, std::int32_t& result) noexcept {
    if (p == end) {
        return false;
    }
    // The magnitude is checked after every digit, before it can outgrow 64 bits:
    // it only ever grows, so the first step past the limit decides.
    const std::uint64_t limit = negative ? 2147483648U : 2147483647U;
    std::uint64_t magnitude = 0;
    for (; p != end; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        magnitude = magnitude * 10U + static_cast<std::uint64_t>(*p - '0');
        if (magnitude > limit) {
            return false;
        }
    }
    const auto value = static_cast<std::int64_t>(magnitude);
    result = static_cast<std::int32_t>(negative ? -value : value);
    return true;
}

bool ParseHex(const char* p, const char* end, bool negative, std::int32_t& result) noexcept {
    if (p == end) {
        return false;
    }
    std::uint32_t bits = 0;
    int significant = 0;
    for (; p != end; ++p) {
        const int digit = HexDigitValue(*p);
        if (digit == NotAHexDigit) {
            return false;
        }
        if (significant > 0 || digit != 0) {
            if (++significant > 8) {
                return false;
            }
        }
        bits = (bits << 4U) | static_cast<std::uint32_t>(digit);
    }
    // Wrapping is the rule here, not an accident: both the sign bit and the
    // negation work on the 32 bits as written.
    if (negative) {
        bits = 0U - bits;
    }
    result = static_cast<std::int32_t>(bits);
    return true;
}

// The result goes out through a reference: returning std::optional from here
// costs a store-forwarding stall per call, a third of a large file's load.
bool Parse(std::string_view text, std::int32_t& result) noexcept {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && *p == ' ') {
        ++p;
    }
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p != end && (*p == '$' || *p == 'x' || *p == 'X')) {
        return ParseHex(p + 1, end, negative, result);
    }
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        return ParseHex(p + 2, end, negative, result);
    }
    return ParseDecimal(p, end, negative, result);
}

} // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text) noexcept {
    std::int32_t value = 0;
    if (!Parse(text, value)) {
        return std::nullopt;
    }
    return value;
}

std::int32_t str_to_int_detail::StrToIntAnyText(std::string_view text) {
    std::int32_t value = 0;
    if (!Parse(text, value)) {
        std::string quoted;
        quoted.reserve(text.size() + MessageRoom);
        quoted.assign(text);
        throw EConvertError(InvalidIntegerMessage(std::move(quoted)));
    }
    return value;
}

std::string InvalidIntegerMessage(std::string text) {
    text.reserve(text.size() + MessageRoom);
    text.insert(text.begin(), '\'');
    text.append(MessageTail);
    return text;
}
