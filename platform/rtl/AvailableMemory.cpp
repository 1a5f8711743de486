/*
 * Checks a large request against the kernel's estimate of available memory and throws before the
 * caller allocates. The figure is read afresh on each such call.
 */
#include "platform/rtl/AvailableMemory.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t LookedAtFrom = std::size_t{64} << 20U;

/// MemAvailable in bytes, or 0 when it cannot be read.
std::size_t MemAvailable() noexcept {
    std::FILE* const meminfo = std::fopen("/proc/meminfo", "re");
    if (meminfo == nullptr) {
        return 0;
    }
    char line[128];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, meminfo) != nullptr) {
        // Lines with another label convert nothing, so kib stays 0 until the right one is found.
        if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
            break;
        }
    }
    std::fclose(meminfo);
    return static_cast<std::size_t>(kib) * 1024;
}

} // namespace

void RequireAvailableMemory(std::size_t bytes) {
    if (bytes < LookedAtFrom) {
        return;
    }
    const std::size_t available = MemAvailable();
    // Zero means unknown here, and the request passes.
    if (available != 0 && bytes > available) {
        throw std::bad_alloc();
    }
}
