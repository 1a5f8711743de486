#include "platform/rtl/HugePages.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>

HugePageSpan WholeHugePages(std::uintptr_t address, std::size_t bytes) noexcept {
    if (bytes < HugePageAdviceFrom ||
        bytes > std::numeric_limits<std::uintptr_t>::max() - address) {
        return {};
    }
    const std::uintptr_t end = address + bytes;
    const std::uintptr_t lastEnd = end - end % HugePageBytes;
    const std::uintptr_t first =
        address + (HugePageBytes - address % HugePageBytes) % HugePageBytes;
    // The block is longer than a huge page, so `first` lies inside it and
    // at or below `lastEnd`.
    if (lastEnd - first < HugePageBytes) {
        return {};
    }
    return {first, lastEnd - first};
}

void AdviseHugePages(void* block, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const HugePageSpan span = WholeHugePages(address, bytes);
    if (span.bytes != 0) {
        // A refusal changes nothing, so its answer is of no use.
        static_cast<void>(::madvise(static_cast<char*>(block) + (span.first - address), span.bytes,
                                    MADV_HUGEPAGE));
    }
#else
    static_cast<void>(block);
    static_cast<void>(bytes);
#endif
}

void MapForWriting(void* block, std::size_t bytes) noexcept {
    if (bytes < MapForWritingFrom) {
        return;
    }
    AdviseHugePages(block, bytes);
#ifdef MADV_POPULATE_WRITE
    char* const data = static_cast<char*>(block);
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // madvise wants whole pages: the ones lying wholly inside the block.
    const std::size_t skip = (page - reinterpret_cast<std::uintptr_t>(data) % page) % page;
    if (bytes > skip + page) {
        // A kernel without it answers EINVAL and the pages fault in one by one.
        static_cast<void>(
            ::madvise(data + skip, (bytes - skip) / page * page, MADV_POPULATE_WRITE));
    }
#endif
}
