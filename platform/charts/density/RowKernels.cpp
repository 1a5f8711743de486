#include "platform/charts/density/RowKernels.h"

// The wide twins: the scalar twin's loop compiled for vectors of four
// doubles, the same operations on each value, so the same rows to the bit.
// Elsewhere than on x86-64 they are the scalar twin itself.

namespace vector_kernels {

VALUECHART_WIDE void WideRowBytes(const std::int32_t* y, std::size_t count,
                                  const ChartTransform& view, const RowMapping& map,
                                  std::int32_t* out) {
    RowBytesLoop(y, count, view, map, out);
}

VALUECHART_WIDE void WideRowBytes(const double* y, std::size_t count, const ChartTransform& view,
                                  const RowMapping& map, std::int32_t* out) {
    RowBytesLoop(y, count, view, map, out);
}

} // namespace vector_kernels
