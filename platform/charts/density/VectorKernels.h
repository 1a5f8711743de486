#pragma once

#include "platform/charts/density/RowBits.h"
#include "platform/charts/density/VectorCode.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

// The summary pyramid's and the pixel layer's loops over many values, each
// with its scalar twin (inline, below) and its wide twin (compiled for
// 256-bit vectors in VectorKernels.cpp), and the choice between them.

namespace vector_kernels {

/// Least and greatest value, and the largest step between neighbours.
struct Extent {
    double Min;
    double Max;
    double Step;
};

/// |a - b| < 2^32 always fits an unsigned 32-bit distance. The difference
/// is negated by a mask, not chosen by a comparison, which the compiler
/// would make a branch that keeps a loop of these from vector code.
inline std::uint32_t Distance(std::int32_t a, std::int32_t b) {
    const std::uint32_t below = a < b ? ~0U : 0U;
    const std::uint32_t difference = static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b);
    return (difference ^ below) - below;
}

/// The extent of y[first, last), first < last, the step into y[first] from
/// the point before it included when there is one. Integers, exact, in a
/// loop free of branches: a load's first paint builds this over every point.
[[gnu::always_inline]] inline Extent WholeExtentLoop(const std::int32_t* y, std::size_t first,
                                                     std::size_t last) {
    std::int32_t lo = y[first];
    std::int32_t hi = y[first];
    std::uint32_t step = first > 0 ? Distance(y[first], y[first - 1]) : 0U;
    for (std::size_t i = first + 1; i < last; ++i) {
        lo = std::min(lo, y[i]);
        hi = std::max(hi, y[i]);
        step = std::max(step, Distance(y[i], y[i - 1]));
    }
    return {static_cast<double>(lo), static_cast<double>(hi), static_cast<double>(step)};
}

inline Extent ScalarWholeExtent(const std::int32_t* y, std::size_t first, std::size_t last) {
    return WholeExtentLoop(y, first, last);
}
Extent WideWholeExtent(const std::int32_t* y, std::size_t first, std::size_t last);

inline Extent WholeExtent(const std::int32_t* y, std::size_t first, std::size_t last) {
    return vector_code::WideVectors() ? WideWholeExtent(y, first, last)
                                      : ScalarWholeExtent(y, first, last);
}

/// The extremes and largest step of one block of whole values, exact.
struct BlockExtent {
    std::int32_t Min;
    std::int32_t Max;
    std::uint32_t Step;
};

/// The points a block of BlockExtents holds.
constexpr std::size_t ExtentBlock = 64;

/// The extent of each of `blocks` whole blocks of ExtentBlock points from
/// y[first], first > 0, the step into each block's first point included.
/// A fixed count of points a block and a point before every one let the
/// compiler make each block's loop straight vector code with no ragged
/// ends: a build runs this over every point of a load.
[[gnu::always_inline]] inline void BlockExtentsLoop(const std::int32_t* y, std::size_t first,
                                                    std::size_t blocks, BlockExtent* extents) {
    for (std::size_t block = 0; block < blocks; ++block) {
        const std::int32_t* const points = y + first + block * ExtentBlock;
        const std::int32_t* const before = points - 1;
        std::int32_t lo = points[0];
        std::int32_t hi = points[0];
        std::uint32_t step = 0;
        for (std::size_t i = 0; i < ExtentBlock; ++i) {
            const std::int32_t value = points[i];
            const std::uint32_t distance = Distance(value, before[i]);
            lo = value < lo ? value : lo;
            hi = hi < value ? value : hi;
            step = step < distance ? distance : step;
        }
        extents[block] = {lo, hi, step};
    }
}

inline void ScalarBlockExtents(const std::int32_t* y, std::size_t first, std::size_t blocks,
                               BlockExtent* extents) {
    BlockExtentsLoop(y, first, blocks, extents);
}
void WideBlockExtents(const std::int32_t* y, std::size_t first, std::size_t blocks,
                      BlockExtent* extents);

inline void BlockExtents(const std::int32_t* y, std::size_t first, std::size_t blocks,
                         BlockExtent* extents) {
    if (vector_code::WideVectors()) {
        WideBlockExtents(y, first, blocks, extents);
        return;
    }
    ScalarBlockExtents(y, first, blocks, extents);
}

/// The least y above `min` and the greatest below `max` among y[first,
/// last), +inf and -inf when there is none: with the extremes known, one pass
/// of comparisons without branches.
template <class T>
[[gnu::always_inline]] inline std::pair<double, double>
NextToExtremesLoop(const T* y, std::size_t first, std::size_t last, T min, T max) {
    T lo = max;
    T hi = min;
    for (std::size_t i = first; i < last; ++i) {
        const T value = y[i];
        lo = std::min(lo, value > min ? value : max);
        hi = std::max(hi, value < max ? value : min);
    }
    // lo stays at max only when no value lies between, or the one above min
    // is max itself; either way nothing lies inside.
    if (!(lo < max)) {
        return {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    }
    return {static_cast<double>(lo), static_cast<double>(hi)};
}

template <class T>
std::pair<double, double> ScalarNextToExtremes(const T* y, std::size_t first, std::size_t last,
                                               T min, T max) {
    return NextToExtremesLoop(y, first, last, min, max);
}
std::pair<double, double> WideNextToExtremes(const std::int32_t* y, std::size_t first,
                                             std::size_t last, std::int32_t min, std::int32_t max);

template <class T>
std::pair<double, double> NextToExtremes(const T* y, std::size_t first, std::size_t last, T min,
                                         T max) {
    if constexpr (std::is_same_v<T, std::int32_t>) {
        if (vector_code::WideVectors()) {
            return WideNextToExtremes(y, first, last, min, max);
        }
    }
    return ScalarNextToExtremes(y, first, last, min, max);
}

/// The parts of a range that a node's points are sorted into, one flag each.
constexpr std::size_t PartCount = 512;
using PartFlags = std::array<std::uint8_t, PartCount>;

/// Sets seen[part] for the part of the grid from `min` at `scale` parts a
/// unit that each of y[first, last) lies in, every one within the grid. The
/// parts of a chunk are worked out apart from the writes, in a loop of a
/// fixed count that the compiler turns into vector code; only the greatest
/// value can reach the part past the last.
template <class T>
[[gnu::always_inline]] inline void MarkPartsLoop(const T* y, std::size_t first, std::size_t last,
                                                 double min, double scale, PartFlags& seen) {
    constexpr std::size_t Chunk = 64;
    constexpr auto Last = static_cast<double>(PartCount - 1);
    std::size_t i = first;
    for (; i + Chunk <= last; i += Chunk) {
        // Every element is written before it is read.
        std::array<std::int32_t, Chunk> parts;
        const T* const values = y + i;
        for (std::size_t k = 0; k < Chunk; ++k) {
            const double part = (static_cast<double>(values[k]) - min) * scale;
            parts[k] = static_cast<std::int32_t>(part < Last ? part : Last);
        }
        // Several stores a turn: the loop's own count and branch would
        // otherwise cost as much as its one store.
        for (std::size_t k = 0; k < Chunk; k += 4) {
            seen[static_cast<std::uint32_t>(parts[k])] = 1;
            seen[static_cast<std::uint32_t>(parts[k + 1])] = 1;
            seen[static_cast<std::uint32_t>(parts[k + 2])] = 1;
            seen[static_cast<std::uint32_t>(parts[k + 3])] = 1;
        }
    }
    for (; i < last; ++i) {
        const double part = (static_cast<double>(y[i]) - min) * scale;
        seen[static_cast<std::uint32_t>(static_cast<std::int32_t>(part < Last ? part : Last))] = 1;
    }
}

template <class T>
void ScalarMarkParts(const T* y, std::size_t first, std::size_t last, double min, double scale,
                     PartFlags& seen) {
    MarkPartsLoop(y, first, last, min, scale, seen);
}
void WideMarkParts(const std::int32_t* y, std::size_t first, std::size_t last, double min,
                   double scale, PartFlags& seen);
/// Twice the lanes of the wide twin: dense noise sends every point here.
void WiderMarkParts(const std::int32_t* y, std::size_t first, std::size_t last, double min,
                    double scale, PartFlags& seen);

template <class T>
void MarkParts(const T* y, std::size_t first, std::size_t last, double min, double scale,
               PartFlags& seen) {
    if constexpr (std::is_same_v<T, std::int32_t>) {
        if (vector_code::WiderVectors()) {
            WiderMarkParts(y, first, last, min, scale, seen);
            return;
        }
        if (vector_code::WideVectors()) {
            WideMarkParts(y, first, last, min, scale, seen);
            return;
        }
    }
    ScalarMarkParts(y, first, last, min, scale, seen);
}

/// The flags as bits: bit b % 64 of word b / 64 for part b.
using PartBits = std::array<std::uint64_t, PartCount / 64>;

/// `seen`, each flag 0 or 1, packed into bits, 64 flags a word.
inline PartBits ScalarPackFlags(const PartFlags& seen) {
    PartBits bits{};
    for (std::size_t w = 0; w < bits.size(); ++w) {
        bits[w] = PackedBytes(seen.data() + w * 64);
    }
    return bits;
}
/// One test of 64 flags at a time.
PartBits WiderPackFlags(const PartFlags& seen);

inline PartBits PackFlags(const PartFlags& seen) {
    return vector_code::WiderVectors() ? WiderPackFlags(seen) : ScalarPackFlags(seen);
}

/// Writes `color` into the words of `line` (64 of them) whose bits are set
/// in `bits`, 32 at a time, without a branch; the wide twin shifts each lane
/// by its own count.
[[gnu::always_inline]] inline void ChooseWordsLoop(std::uint32_t* line, std::uint64_t bits,
                                                   std::uint32_t color) {
    for (std::size_t half = 0; half < 2; ++half) {
        const auto marks = static_cast<std::uint32_t>(bits >> (32 * half));
        std::uint32_t* const words = line + 32 * half;
        for (std::uint32_t i = 0; i < 32; ++i) {
            words[i] = ((marks >> i) & 1U) != 0 ? color : words[i];
        }
    }
}

inline void ScalarChooseWords(std::uint32_t* line, std::uint64_t bits, std::uint32_t color) {
    ChooseWordsLoop(line, bits, color);
}
void WideChooseWords(std::uint32_t* line, std::uint64_t bits, std::uint32_t color);

} // namespace vector_kernels
