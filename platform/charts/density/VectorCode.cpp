#include "platform/charts/density/VectorCode.h"

#include <atomic>
#include <cstdlib>
#include <string_view>

namespace {

bool ScalarAskedFor() {
    const char* const value = std::getenv("VALUECHART_SCALAR_ONLY");
    return value != nullptr && !std::string_view(value).empty() && std::string_view(value) != "0";
}

std::atomic<bool>& Forced() {
    static std::atomic<bool> forced{ScalarAskedFor()};
    return forced;
}

} // namespace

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
    return ProcessorHasWideVectors() && !Forced().load(std::memory_order_relaxed);
}

bool ForceScalar(bool forced) {
    return Forced().exchange(forced, std::memory_order_relaxed);
}

} // namespace vector_code
