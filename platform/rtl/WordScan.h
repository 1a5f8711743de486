#pragma once

#include "platform/rtl/PopCount.h"
#include "platform/rtl/VectorChoice.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Byte searches over the blocks of a value file, a vector at a time, for the
// long stretches of them: the record count and the blanks between records.

namespace word_scan {

/// The LFs of the 64 bytes whose LF bits are `lineFeeds` and whose bits for
/// bytes above 32 are `nonBlank` that end a line holding such a byte. `open`
/// tells on entry whether the line open before the first byte already holds
/// one, and on return whether the line open after the last byte does.
inline std::uint64_t ClosingLineFeeds(std::uint64_t lineFeeds, std::uint64_t nonBlank,
                                      bool& open) noexcept {
    // Adding a byte's bit to the complement of the LF bits sends a carry up
    // through every byte that is not an LF, and the first LF above takes it:
    // an LF's bit in the sum is set exactly when a byte above 32 (or the open
    // line coming in) lies between it and the LF before it.
    const std::uint64_t notLineFeeds = ~lineFeeds;
    const std::uint64_t partial = notLineFeeds + nonBlank;
    const bool carryOfPartial = partial < notLineFeeds;
    const std::uint64_t sum = partial + (open ? 1U : 0U);
    const bool carryOfSum = sum < partial;
    open = carryOfPartial || carryOfSum;
    return sum & lineFeeds;
}

/// How many LFs ClosingLineFeeds gives.
inline std::size_t CountClosedNonBlankLines(std::uint64_t lineFeeds, std::uint64_t nonBlank,
                                            bool& open) noexcept {
    return ::PopCount(ClosingLineFeeds(lineFeeds, nonBlank, open));
}

#if defined(__SSE2__)
/// One bit per byte of `bytes`, lowest first: the LFs, and the blanks.
inline std::uint64_t LineFeedBits(__m128i bytes) noexcept {
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
}
inline std::uint64_t BlankBits(__m128i bytes) noexcept {
    // min(byte, 32) == byte exactly for the blanks 0 to 32, compared unsigned.
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(' ')), bytes)));
}
#endif

} // namespace word_scan

/// The first byte in [p, end) above 32 (a byte that is not blank), or `end`.
/// Reads only [p, end): the long blank stretches it is for, such as the
/// holes of a sparse file, end where their block ends.
inline const char* SkipBlanks(const char* p, const char* end) noexcept {
#if defined(__SSE2__)
    constexpr std::ptrdiff_t chunk = 16;
    for (; end - p >= chunk; p += chunk) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const std::uint64_t blanks = word_scan::BlankBits(bytes);
        if (blanks != 0xFFFFU) {
            return p + std::countr_one(blanks);
        }
    }
#endif
    while (p != end && static_cast<unsigned char>(*p) <= ' ') {
        ++p;
    }
    return p;
}

namespace word_scan {

/// The lines CountClosedNonBlankLines counts in the bytes of [p, end) that
/// are not a whole number of 64 from `p`, one byte at a time.
inline std::size_t CountClosedNonBlankLinesOfTail(const char* p, const char* end,
                                                  bool& open) noexcept {
    std::size_t lines = 0;
    for (; p != end; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == '\n') {
            lines += open ? 1U : 0U;
            open = false;
        } else if (byte > ' ') {
            open = true;
        }
    }
    return lines;
}

#if defined(__x86_64__)
/// CountClosedNonBlankLines for 512-bit vectors: a compare gives the 64 bits.
VALUECHART_512 inline std::size_t CountClosedNonBlankLines512(const char* p, const char* end,
                                                              bool& open) noexcept {
    std::size_t lines = 0;
    constexpr std::ptrdiff_t chunk = 64;
    for (; end - p >= chunk; p += chunk) {
        const __m512i bytes = _mm512_loadu_si512(p);
        const std::uint64_t ends =
            ClosingLineFeeds(_mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n')),
                             _mm512_cmpgt_epu8_mask(bytes, _mm512_set1_epi8(' ')), open);
        lines += static_cast<std::size_t>(std::popcount(ends));
    }
    return lines + CountClosedNonBlankLinesOfTail(p, end, open);
}
#endif

} // namespace word_scan

/// How many lines ending at an LF in [p, end) hold a byte above 32, the line
/// open at `p` counting as holding one when `open` is set on entry. On return
/// `open` tells whether the line left open at `end` (after the last LF) holds
/// one. Reads only [p, end).
inline std::size_t CountClosedNonBlankLines(const char* p, const char* end, bool& open) noexcept {
#if defined(__x86_64__)
    if (vector_choice::Use512BitVectors()) {
        return word_scan::CountClosedNonBlankLines512(p, end, open);
    }
#endif
    std::size_t lines = 0;
#if defined(__SSE2__)
    constexpr std::ptrdiff_t chunk = 64;
    for (; end - p >= chunk; p += chunk) {
        std::uint64_t lineFeeds = 0;
        std::uint64_t blanks = 0;
        for (std::ptrdiff_t part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
            const auto shift = static_cast<unsigned>(16 * part);
            lineFeeds |= word_scan::LineFeedBits(bytes) << shift;
            blanks |= word_scan::BlankBits(bytes) << shift;
        }
        lines += word_scan::CountClosedNonBlankLines(lineFeeds, ~blanks, open);
    }
#endif
    return lines + word_scan::CountClosedNonBlankLinesOfTail(p, end, open);
}
