#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

// Measurements the chart benchmarks share: the cheapest possible read of a
// value file, and the process's peak memory.

/// Reads the file `name` with read(2) in 64 KiB blocks and counts its line
/// feeds with memchr: the least any reader of the file has to do. Throws
/// std::runtime_error when the file cannot be opened.
inline std::size_t BaselineCountLineFeeds(const char* name) {
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("baseline cannot open the file");
    }
    constexpr std::size_t blockSize = std::size_t{64} * 1024;
    const auto block = std::make_unique_for_overwrite<char[]>(blockSize);
    std::size_t lineFeeds = 0;
    for (;;) {
        const ::ssize_t count = ::read(fd, block.get(), blockSize);
        if (count <= 0) {
            break;
        }
        const char* p = block.get();
        const char* const end = p + count;
        while (const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            ++lineFeeds;
            p = static_cast<const char*>(lf) + 1;
        }
    }
    ::close(fd);
    return lineFeeds;
}

/// Peak resident set of this process in KiB (VmHWM), or -1 when unknown.
inline long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

/// Sets the peak resident set back to the present one, so that a following
/// PeakResidentKiB tells the peak of what ran in between alone.
inline void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
