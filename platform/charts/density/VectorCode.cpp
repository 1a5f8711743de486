/*
 * Answers whether 256-bit vector code may run by joining the processor's AVX2 support, asked once
 * and kept, with the switch that forces scalar code.
 */
#include "platform/charts/density/VectorCode.h"

#include "platform/rtl/VectorChoice.h"

namespace vector_code {

bool ProcessorHasWideVectors() {
#if defined(__x86_64__)
    static const bool wide = static_cast<bool>(__builtin_cpu_supports("avx2"));
    return wide;
#else
    return false;
#endif
}

bool WideVectors() {
    return ProcessorHasWideVectors() && !vector_choice::ScalarForced();
}

bool ForceScalar(bool forced) {
    return vector_choice::ForceScalar(forced);
}

} // namespace vector_code
