#pragma once

#include "platform/rtl/VectorChoice.h"

// The loops over many values that the compiler turns into vector code are
// each written once, as an inline function, and compiled twice: as they are,
// for every x86-64 processor, and for 256-bit vectors (AVX2), the wide twin,
// where the processor has them. The two give the same results to the bit;
// tests run each against the other, and the whole drawing suite once more on
// the scalar twins alone (the program's one switch, VALUECHART_SCALAR_ONLY,
// in platform/rtl/VectorChoice.h).

// Marks the definition of a wide twin, in the kernels' own files alone; and
// that of a wider one, for 512-bit vectors, which a loop has where twice the
// lanes pay for themselves.
#if defined(__x86_64__)
#define VALUECHART_WIDE VALUECHART_256
#define VALUECHART_WIDER VALUECHART_512
#else
#define VALUECHART_WIDE
#define VALUECHART_WIDER
#endif

namespace vector_code {

/// Whether the wide twins may run: the processor's answer, asked once, and
/// false while the scalar twins are forced.
inline bool WideVectors() {
    return vector_choice::Use256BitVectors();
}

/// Whether the wider twins may run, as for the wide ones.
inline bool WiderVectors() {
    return vector_choice::Use512BitVectors();
}

} // namespace vector_code
