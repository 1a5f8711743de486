/*
 * Finds where a line's text stops and strips the CRs from it, working on memory the caller owns.
 * The search narrows from 64-byte to 16-byte steps and then single bytes, never reading at or past
 * the end of the range.
 */
#include "platform/rtl/LineEnd.h"

#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char CtrlZ = 26;

#if defined(__SSE2__)
/// One bit per byte of the 16 at `p` that is an LF or a Ctrl-Z, lowest first.
unsigned LineEndBits(const char* p) noexcept {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8(CtrlZ)));
    return static_cast<unsigned>(_mm_movemask_epi8(ends));
}
#endif

} // namespace

const char* FindLineEnd(const char* from, const char* to) noexcept {
#if defined(__SSE2__)
    // Both bytes in one pass: a line of gigabytes is read once, not once for
    // each of them.
    constexpr std::ptrdiff_t step = 16;
    for (; to - from >= 4 * step; from += 4 * step) {
        const unsigned any = LineEndBits(from) | LineEndBits(from + step) |
                             LineEndBits(from + 2 * step) | LineEndBits(from + 3 * step);
        // Leaves from at the start of these 64 bytes; the next loop finds which 16 hold the match.
        if (any != 0) {
            break;
        }
    }
    for (; to - from >= step; from += step) {
        if (const unsigned ends = LineEndBits(from); ends != 0) {
            // The lowest set bit is the earliest match: bits 0b101000 give from + 3.
            return from + std::countr_zero(ends);
        }
    }
#endif
    // At most 15 bytes remain here with SSE2, otherwise the whole range.
    for (; from != to; ++from) {
        if (*from == '\n' || *from == CtrlZ) {
            return from;
        }
    }
    return to;
}

std::size_t EraseCrs(char* text, std::size_t size) noexcept {
    if (size == 0) {
        return 0;
    }
    char* const end = text + size;
    auto* kept = static_cast<char*>(std::memchr(text, '\r', size));
    if (kept == nullptr) {
        // Without a CR nothing is written.
        return size;
    }
    for (const char* from = kept + 1; from < end;) {
        const auto* cr =
            static_cast<const char*>(std::memchr(from, '\r', static_cast<std::size_t>(end - from)));
        const char* const stop = cr != nullptr ? cr : end;
        // Source and destination may overlap, hence memmove. For "a\rbc\rd", "bc" moves to index 1
        // and "d" to index 3, leaving "abcd" and returning 4.
        std::memmove(kept, from, static_cast<std::size_t>(stop - from));
        kept += stop - from;
        from = stop + 1;
    }
    return static_cast<std::size_t>(kept - text);
}
