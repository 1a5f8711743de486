#include "platform/charts/density/VectorKernels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Each wide twin is its scalar twin's loop compiled for 256-bit vectors,
// which also have the 32-bit minimum and maximum and the per-lane shifts
// that the base instruction set lacks; a wider twin, the same loop for
// 512-bit vectors. Elsewhere than on x86-64 each is the scalar twin itself.

namespace vector_kernels {

VALUECHART_WIDE Extent WideWholeExtent(const std::int32_t* y, std::size_t first, std::size_t last) {
    return WholeExtentLoop(y, first, last);
}

VALUECHART_WIDE void WideBlockExtents(const std::int32_t* y, std::size_t first, std::size_t blocks,
                                      BlockExtent* extents) {
    BlockExtentsLoop(y, first, blocks, extents);
}

VALUECHART_WIDE std::pair<double, double> WideNextToExtremes(const std::int32_t* y,
                                                             std::size_t first, std::size_t last,
                                                             std::int32_t min, std::int32_t max) {
    return NextToExtremesLoop(y, first, last, min, max);
}

VALUECHART_WIDE void WideMarkParts(const std::int32_t* y, std::size_t first, std::size_t last,
                                   double min, double scale, PartFlags& seen) {
    MarkPartsLoop(y, first, last, min, scale, seen);
}

VALUECHART_WIDER void WiderMarkParts(const std::int32_t* y, std::size_t first, std::size_t last,
                                     double min, double scale, PartFlags& seen) {
    MarkPartsLoop(y, first, last, min, scale, seen);
}

VALUECHART_WIDER PartBits WiderPackFlags(const PartFlags& seen) {
#if defined(__x86_64__)
    PartBits bits{};
    for (std::size_t w = 0; w < bits.size(); ++w) {
        const __m512i flags = _mm512_loadu_si512(seen.data() + w * 64);
        bits[w] = _mm512_test_epi8_mask(flags, flags);
    }
    return bits;
#else
    return ScalarPackFlags(seen);
#endif
}

VALUECHART_WIDE void WideChooseWords(std::uint32_t* line, std::uint64_t bits, std::uint32_t color) {
    ChooseWordsLoop(line, bits, color);
}

} // namespace vector_kernels
