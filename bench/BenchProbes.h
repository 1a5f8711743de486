#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Measurements the chart benchmarks share: the cheapest reads of a value
// file, by the line and by the block, and the process's peak memory.

namespace bench_probes {

/// Reads the file `name` with read(2) in 64 KiB blocks and adds up what
/// `countBlock(first, end)` counts in each. Throws std::runtime_error when
/// the file cannot be opened.
template <class CountBlock> std::size_t CountInBlocks(const char* name, CountBlock countBlock) {
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("baseline cannot open the file");
    }
    constexpr std::size_t blockSize = std::size_t{64} * 1024;
    const auto block = std::make_unique_for_overwrite<char[]>(blockSize);
    std::size_t total = 0;
    for (;;) {
        const ::ssize_t count = ::read(fd, block.get(), blockSize);
        if (count <= 0) {
            break;
        }
        total += countBlock(block.get(), block.get() + count);
    }
    ::close(fd);
    return total;
}

/// The LFs of [p, end), one memchr per line.
inline std::size_t CountLineFeedsByLine(const char* p, const char* end) {
    std::size_t lineFeeds = 0;
    while (const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
        ++lineFeeds;
        p = static_cast<const char*>(lf) + 1;
    }
    return lineFeeds;
}

/// The LFs of [p, end), counted sixteen bytes at a time.
inline std::size_t CountLineFeedsInBlock(const char* p, const char* end) {
    std::size_t lineFeeds = 0;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        // Each byte lane counts up to 255 LFs as -1 steps before the lanes
        // are summed.
        __m128i lanes = _mm_setzero_si128();
        for (int step = 0; step < 255 && end - p >= 16; ++step, p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, lineFeed));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        lineFeeds += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                     static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; p != end; ++p) {
        lineFeeds += *p == '\n' ? 1U : 0U;
    }
    return lineFeeds;
}

} // namespace bench_probes

/// Reads the file `name` with read(2) in 64 KiB blocks and counts its line
/// feeds with memchr: the least any reader of the file has to do. Throws
/// std::runtime_error when the file cannot be opened.
inline std::size_t BaselineCountLineFeeds(const char* name) {
    return bench_probes::CountInBlocks(name, bench_probes::CountLineFeedsByLine);
}

/// The same read as BaselineCountLineFeeds, with the LFs counted by vector
/// compares over each block instead of one memchr per line: the floor set by
/// the copy out of the page cache.
inline std::size_t VectorBaselineCountLineFeeds(const char* name) {
    return bench_probes::CountInBlocks(name, bench_probes::CountLineFeedsInBlock);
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
