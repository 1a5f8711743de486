#pragma once

// The loops over many values that the compiler turns into vector code are
// each written once, as an inline function, and compiled twice: as they are,
// for every x86-64 processor, and for 256-bit vectors (AVX2), the wide twin,
// where the processor has them. The two give the same results to the bit;
// tests run each against the other, and the whole drawing suite once more on
// the scalar twins alone.

// Marks the definition of a wide twin, in the kernels' own files alone.
#if defined(__x86_64__)
#define VALUECHART_WIDE [[gnu::target("avx2")]]
#else
#define VALUECHART_WIDE
#endif

namespace vector_code {

/// Whether the wide twins may run: the processor's answer, asked once, and
/// false while the scalar twins are forced (by the program's one switch,
/// platform/rtl/VectorChoice.h, which VALUECHART_SCALAR_ONLY sets).
bool WideVectors();

/// Forces the scalar twins (true) or gives the choice back to the processor
/// (false), for tests that run both; returns whether they were forced.
bool ForceScalar(bool forced);

/// Whether the processor has the wide twins' instructions, forced or not.
bool ProcessorHasWideVectors();

} // namespace vector_code
