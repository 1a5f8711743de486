#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Rows of one pixel column as bits, bit r of word r / 64 for row r: what the
// marker pictures mark and ask about a whole stretch of rows at a time.

/// The bits of the rows [row, row + width) that lie in row's word, for a
/// width that stays inside it.
inline std::uint64_t RowMask(std::size_t row, std::size_t width) {
    return (width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1) << (row % 64);
}

/// Sets the rows [from, from + count).
inline void SetRows(std::uint64_t* bits, std::size_t from, std::size_t count) {
    for (std::size_t row = from; row < from + count;) {
        const std::size_t end = std::min(from + count, (row / 64 + 1) * 64);
        bits[row / 64] |= RowMask(row, end - row);
        row = end;
    }
}

/// Whether every row of [from, from + count) is set.
inline bool AllRows(const std::uint64_t* bits, std::size_t from, std::size_t count) {
    for (std::size_t row = from; row < from + count;) {
        const std::size_t end = std::min(from + count, (row / 64 + 1) * 64);
        const std::uint64_t mask = RowMask(row, end - row);
        if ((bits[row / 64] & mask) != mask) {
            return false;
        }
        row = end;
    }
    return true;
}

/// The first row from `from` on that is set (or, with `set` false, clear),
/// among `words` words; words * 64 when there is none.
inline std::size_t NextRow(const std::uint64_t* bits, std::size_t words, std::size_t from,
                           bool set) {
    std::size_t w = from / 64;
    if (w >= words) {
        return words * 64;
    }
    std::uint64_t word = set ? bits[w] : ~bits[w];
    word &= ~std::uint64_t{0} << (from % 64);
    while (word == 0) {
        if (++w == words) {
            return words * 64;
        }
        word = set ? bits[w] : ~bits[w];
    }
    return w * 64 + static_cast<std::size_t>(std::countr_zero(word));
}

/// The last row at or before `from` that is set (or, with `set` false,
/// clear); SIZE_MAX when there is none.
inline std::size_t PreviousRow(const std::uint64_t* bits, std::size_t from, bool set) {
    std::size_t w = from / 64;
    std::uint64_t word = set ? bits[w] : ~bits[w];
    word &= ~std::uint64_t{0} >> (63 - from % 64);
    while (word == 0) {
        if (w == 0) {
            return SIZE_MAX;
        }
        --w;
        word = set ? bits[w] : ~bits[w];
    }
    return w * 64 + 63 - static_cast<std::size_t>(std::countl_zero(word));
}

/// Rows [64 * w + offset, 64 * w + offset + 64) of `bits` (`words` words)
/// as one word, bit r for row 64 * w + offset + r, the rows beyond the
/// words clear: the rows of a taller column from `offset` on, moved to start
/// at row 0, a word at a time.
inline std::uint64_t ShiftedWord(const std::uint64_t* bits, std::size_t words, std::size_t offset,
                                 std::size_t w) {
    const std::size_t first = w + offset / 64;
    const std::size_t shift = offset % 64;
    const std::uint64_t low = first < words ? bits[first] >> shift : 0U;
    // A shift by 64 is undefined, and a whole word needs no upper part.
    const std::uint64_t high =
        shift != 0 && first + 1 < words ? bits[first + 1] << (64 - shift) : 0U;
    return low | high;
}

/// The 64 bytes from `bytes`, each 0 or 1, as one word: byte b as bit b.
inline std::uint64_t PackedBytes(const std::uint8_t* bytes) {
    std::uint64_t bits = 0;
    for (std::size_t eighth = 0; eighth < 8; ++eighth) {
        std::uint64_t eight = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&eight, bytes + eighth * 8, sizeof(eight));
        } else {
            for (std::size_t b = 0; b < 8; ++b) {
                eight |= std::uint64_t{bytes[eighth * 8 + b]} << (8 * b);
            }
        }
        // Each byte is 0 or 1: the product gathers byte b's bit at bit
        // 56 + b, with nothing else reaching the top byte.
        bits |= (eight * 0x0102040810204080U) >> 56U << (8 * eighth);
    }
    return bits;
}
