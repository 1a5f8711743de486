#include "platform/charts/density/VectorCode.h"

#include <atomic>
#include <cstdlib>
#include <string_view>

namespace {

bool ProcessorHasWideVectors() {
#if defined(__x86_64__)
    return static_cast<bool>(__builtin_cpu_supports("avx2"));
#else
    return false;
#endif
}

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

bool WideVectors() {
    static const bool wide = ProcessorHasWideVectors();
    return wide && !Forced().load(std::memory_order_relaxed);
}

void ForceScalar(bool forced) {
    Forced().store(forced, std::memory_order_relaxed);
}

} // namespace vector_code
