#include "platform/rtl/StrToInt.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view MessageTail = "' is not a valid integer value";
// What a message adds to the text it quotes.
constexpr std::size_t MessageRoom = 1 + MessageTail.size();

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
    while (p != end && *p == '0') {
        ++p;
    }
    // More than eight bytes after the leading zeros are too many digits or
    // not all digits: invalid either way.
    if (end - p > 8) {
        return false;
    }
    // No branch per digit: in a file of random hexadecimal values a test of
    // letter or decimal digit would be guessed wrong at every other byte.
    std::uint32_t bits = 0;
    std::uint32_t invalid = 0;
    for (; p != end; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        const bool decimal = static_cast<unsigned>(byte - '0') < 10U;
        const bool letter = static_cast<unsigned>((byte | 0x20U) - 'a') < 6U;
        invalid |= decimal || letter ? 0U : 1U;
        bits = (bits << 4U) | ((byte & 0xFU) + (letter ? 9U : 0U));
    }
    if (invalid != 0) {
        return false;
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
