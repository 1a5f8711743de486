#pragma once

#include "platform/charts/density/VectorCode.h"
#include "platform/charts/math/ChartTransform.h"

#include <cstddef>
#include <cstdint>

// The marker cover's one loop over many values: the row byte of each point,
// with its scalar twin (inline, below) and its wide twin (compiled for
// 256-bit vectors in RowKernels.cpp), and the choice between them.

/// Where the rows of a column's points land among its row bytes: each row of
/// the clip box at its offset from the box's top plus Pad, every row outside
/// the box at Trash, so that a point there marks nothing.
struct RowMapping {
    static constexpr std::uint32_t Pad = 2;
    double Above = 0;       // pixel row just above the clip box
    double Below = 0;       // pixel row just below it
    std::int32_t First = 0; // pixel row of the box's top
    std::uint32_t Rows = 0;
    std::uint32_t Trash = 0;
};

namespace vector_kernels {

/// The row bytes of `count` values, in a loop of arithmetic on doubles alone
/// that the compiler turns into vector code. The row is the floor of the
/// pixel position, brought into [Above, Below] first: floor is monotone, so
/// clamping before or after agrees. Adding and taking away 1.5 * 2^52 rounds
/// a double of magnitude below 2^51 to the nearest whole number, exactly; one
/// less where that lies above is the floor.
template <class T>
[[gnu::always_inline]] inline void RowBytesLoop(const T* y, std::size_t count,
                                                const ChartTransform& view, const RowMapping& map,
                                                std::int32_t* out) {
    constexpr double Round = 6755399441055744.0; // 1.5 * 2^52
    const auto rows = static_cast<double>(map.Rows);
    const auto trash = static_cast<double>(map.Trash);
    const auto first = static_cast<double>(map.First);
    for (std::size_t k = 0; k < count; ++k) {
        double pixel = view.YToPixel(static_cast<double>(y[k]));
        pixel = pixel < map.Above ? map.Above : pixel;
        pixel = pixel > map.Below ? map.Below : pixel;
        const double nearest = (pixel + Round) - Round;
        const double offset = nearest - (nearest > pixel ? 1.0 : 0.0) - first;
        const bool inside = (offset >= 0) & (offset < rows);
        out[k] = static_cast<std::int32_t>(inside ? offset + RowMapping::Pad : trash);
    }
}

template <class T>
void ScalarRowBytes(const T* y, std::size_t count, const ChartTransform& view,
                    const RowMapping& map, std::int32_t* out) {
    RowBytesLoop(y, count, view, map, out);
}
void WideRowBytes(const std::int32_t* y, std::size_t count, const ChartTransform& view,
                  const RowMapping& map, std::int32_t* out);
void WideRowBytes(const double* y, std::size_t count, const ChartTransform& view,
                  const RowMapping& map, std::int32_t* out);

/// The row bytes by the twin `wide` names, as vector_code::WideVectors()
/// told it once for the caller's whole walk.
template <class T>
void RowBytes(bool wide, const T* y, std::size_t count, const ChartTransform& view,
              const RowMapping& map, std::int32_t* out) {
    if (wide) {
        WideRowBytes(y, count, view, map, out);
    } else {
        ScalarRowBytes(y, count, view, map, out);
    }
}

} // namespace vector_kernels
