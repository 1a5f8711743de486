#include "platform/rtl/VectorChoice.h"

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

namespace vector_choice {

bool ScalarForced() {
    return Forced().load(std::memory_order_relaxed);
}

bool ForceScalar(bool forced) {
    return Forced().exchange(forced, std::memory_order_relaxed);
}

bool ProcessorHas512BitVectors() {
#if defined(__x86_64__)
    static const bool has =
        __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
        __builtin_cpu_supports("popcnt") != 0 && __builtin_cpu_supports("bmi") != 0;
    return has;
#else
    return false;
#endif
}

bool Use512BitVectors() {
    return ProcessorHas512BitVectors() && !ScalarForced();
}

} // namespace vector_choice
