#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Byte searches that look at eight bytes at a time, for the short lines of a
// value file, where a call of memchr costs more than the search itself. Each
// reads the eight bytes from `p` even when `end` comes sooner, so the caller
// keeps WordScanPadding readable bytes after every `end` it passes; the bytes
// there may be anything and never change a result.

inline constexpr std::size_t WordScanPadding = 8;

namespace word_scan {

inline constexpr std::uint64_t Ones = 0x0101010101010101U;
inline constexpr std::uint64_t HighBits = 0x8080808080808080U;

inline std::uint64_t LoadWord(const char* p) noexcept {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

/// The top bit of each byte of `word` below `limit` (at most 128) is set. Only
/// the lowest set bit is sure to be right: a borrow can flag bytes above it.
constexpr std::uint64_t BytesBelow(std::uint64_t word, std::uint64_t limit) noexcept {
    return (word - Ones * limit) & ~word & HighBits;
}

} // namespace word_scan

/// The first byte in [p, end) that is a CR (13) or below, or `end`.
inline const char* FindCrOrBelow(const char* p, const char* end) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        for (; p < end; p += WordScanPadding) {
            const std::uint64_t below = word_scan::BytesBelow(word_scan::LoadWord(p), '\r' + 1U);
            if (below != 0) {
                p += std::countr_zero(below) / 8;
                return std::min(p, end);
            }
        }
        return end;
    } else {
        while (p != end && static_cast<unsigned char>(*p) > '\r') {
            ++p;
        }
        return p;
    }
}

/// The first LF in [p, min(p + 8, end)), or nullptr. `p` must lie before `end`.
inline const char* FindLineFeedInWord(const char* p, const char* end) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t word = word_scan::LoadWord(p) ^ (word_scan::Ones * std::uint64_t{'\n'});
        const std::uint64_t lineFeeds = word_scan::BytesBelow(word, 1);
        if (lineFeeds == 0) {
            return nullptr;
        }
        const char* const lf = p + std::countr_zero(lineFeeds) / 8;
        return lf < end ? lf : nullptr;
    } else {
        const auto count = std::min(WordScanPadding, static_cast<std::size_t>(end - p));
        return static_cast<const char*>(std::memchr(p, '\n', count));
    }
}
