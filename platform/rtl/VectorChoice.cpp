/*
 * Picks plain or wide vector code at run time from two inputs: a processor query kept in a
 * function-local static, and one atomic flag shared by the whole process. The flag reads the
 * environment only when it is first needed, so changing the variable after that has no effect,
 * while ForceScalar can flip it at any time.
 */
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
    // The exchange returns the old value in the same step, so a caller can put it back afterwards.
    return Forced().exchange(forced, std::memory_order_relaxed);
}

bool ProcessorHas256BitVectors() {
#if defined(__x86_64__)
    static const bool has = static_cast<bool>(__builtin_cpu_supports("avx2"));
    return has;
#else
    return false;
#endif
}

bool Use256BitVectors() {
    return ProcessorHas256BitVectors() && !ScalarForced();
}

bool ProcessorHas512BitVectors() {
#if defined(__x86_64__)
    // The builtin gives an int with g++ and a bool with clang.
    static const bool has = static_cast<bool>(__builtin_cpu_supports("avx512f")) &&
                            static_cast<bool>(__builtin_cpu_supports("avx512bw")) &&
                            static_cast<bool>(__builtin_cpu_supports("popcnt")) &&
                            static_cast<bool>(__builtin_cpu_supports("bmi"));
    return has;
#else
    return false;
#endif
}

bool Use512BitVectors() {
    return ProcessorHas512BitVectors() && !ScalarForced();
}

} // namespace vector_choice
