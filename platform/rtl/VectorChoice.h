#pragma once

// Vector code written twice, as a plain twin for every x86-64 processor and a
// wide twin for the processors that have the wider instructions, chooses its
// twin here. The switch that forces the plain twins is one for the whole
// program, so that one run can test every plain twin: the environment
// variable VALUECHART_SCALAR_ONLY, set to anything but "" or "0" when the
// program starts, forces them from the start.

#if defined(__x86_64__)
/// Marks the definition of a twin for 256-bit vectors (AVX2).
#define VALUECHART_256 [[gnu::target("avx2")]]
/// Marks the definition of a twin for 512-bit vectors: AVX-512 F and BW,
/// with the bit counts that every processor with them has.
#define VALUECHART_512 [[gnu::target("avx512f,avx512bw,popcnt,bmi")]]
#endif

namespace vector_choice {

/// Whether the plain twins are forced.
bool ScalarForced();

/// Forces the plain twins (true) or gives the choice back to the processor
/// (false), for tests that run both; returns whether they were forced.
bool ForceScalar(bool forced);

/// Whether the processor has 256-bit vectors (AVX2), forced or not.
bool ProcessorHas256BitVectors();

/// Whether the twins for 256-bit vectors may run: the processor's answer,
/// asked once, and false while the plain twins are forced.
bool Use256BitVectors();

/// Whether the processor has 512-bit vectors with byte and word lanes
/// (AVX-512 F and BW) and the bit counts (POPCNT, BMI1), forced or not.
bool ProcessorHas512BitVectors();

/// Whether the twins for 512-bit vectors may run: the processor's answer,
/// asked once, and false while the plain twins are forced.
bool Use512BitVectors();

} // namespace vector_choice
