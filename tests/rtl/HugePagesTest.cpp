#include "platform/rtl/HugePages.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20U;

// Fresh memory of a test's own, so that nothing else in the process lies
// inside it; unmapped when the test ends.
class ScratchMapping {
public:
    static constexpr std::size_t Size = 16 * MiB;
    ScratchMapping()
        : base_(::mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {
    }
    ~ScratchMapping() {
        if (base_ != MAP_FAILED) {
            ::munmap(base_, Size);
        }
    }
    ScratchMapping(const ScratchMapping&) = delete;
    ScratchMapping& operator=(const ScratchMapping&) = delete;
    ScratchMapping(ScratchMapping&&) = delete;
    ScratchMapping& operator=(ScratchMapping&&) = delete;

    bool Mapped() const { return base_ != MAP_FAILED; }
    unsigned char* Bytes() const { return static_cast<unsigned char*>(base_); }

private:
    void* base_;
};
// A huge-page boundary somewhere in the middle of the address space.
constexpr std::uintptr_t Base = std::uintptr_t{0x7F00} << 32U;

TEST(HugePages, AdvisesTheWholeHugePagesOfALargeBlock) {
    struct Case {
        const char* name;
        std::uintptr_t address;
        std::size_t bytes;
        HugePageSpan expected;
    };
    const Case cases[] = {
        {"aligned both ends", Base, 4 * MiB, {Base, 4 * MiB}},
        {"one byte late", Base + 1, 4 * MiB, {Base + 2 * MiB, 2 * MiB}},
        {"one byte short of a third page", Base, 6 * MiB - 1, {Base, 4 * MiB}},
        {"heap block behind its header", Base + 16, 40'000'000, {Base + 2 * MiB, 36 * MiB}},
        {"below the size worth advising", Base, 4 * MiB - 1, {}},
        {"empty", Base, 0, {}},
        {"past the end of the address space",
         std::numeric_limits<std::uintptr_t>::max() - 4 * MiB,
         8 * MiB,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HugePageSpan span = WholeHugePages(c.address, c.bytes);
        EXPECT_EQ(span.first, c.expected.first);
        EXPECT_EQ(span.bytes, c.expected.bytes);
    }
}

// Every start within a huge page and lengths around whole pages: the span is
// made of whole huge pages, lies inside the block, and leaves no room for one
// more at either end.
TEST(HugePages, SpanIsTheLargestRunOfHugePagesInsideTheBlock) {
    for (std::uintptr_t offset = 0; offset < HugePageBytes; offset += 4093) {
        for (const std::size_t bytes :
             {4 * MiB, 4 * MiB + 4093, 5 * MiB, 8 * MiB - 1, 8 * MiB, 8 * MiB + 1, 37 * MiB + 5}) {
            const std::uintptr_t address = Base + offset;
            const std::uintptr_t end = address + bytes;
            SCOPED_TRACE("offset " + std::to_string(offset) + ", " + std::to_string(bytes) +
                         " bytes");
            const HugePageSpan span = WholeHugePages(address, bytes);
            ASSERT_EQ(span.first % HugePageBytes, 0U);
            ASSERT_EQ(span.bytes % HugePageBytes, 0U);
            ASSERT_GE(span.bytes, HugePageBytes);
            EXPECT_GE(span.first, address);
            EXPECT_LE(span.first + span.bytes, end);
            EXPECT_LT(span.first - HugePageBytes, address);
            EXPECT_GT(span.first + span.bytes + HugePageBytes, end);
        }
    }
}

/// The ranges of this process's mappings that are marked for huge pages.
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> HugePageMappings() {
    std::ifstream maps("/proc/self/smaps");
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> marked;
    std::pair<std::uintptr_t, std::uintptr_t> range;
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first == "VmFlags:") {
            std::string flag;
            while (fields >> flag) {
                if (flag == "hg") {
                    marked.push_back(range);
                }
            }
        } else if (!first.ends_with(':')) {
            // A mapping's own line: "start-end perms offset ...", in hex.
            const std::size_t dash = first.find('-');
            range = {std::stoull(first.substr(0, dash), nullptr, 16),
                     std::stoull(first.substr(dash + 1), nullptr, 16)};
        }
    }
    return marked;
}

// On a mapping of its own, so that nothing else in the process is marked
// inside it: the advice covers exactly the span, never a byte around the
// block, and the block reads back what was written to it.
TEST(HugePages, AdviceStaysInsideTheBlock) {
    const ScratchMapping mapping;
    ASSERT_TRUE(mapping.Mapped());
    constexpr std::size_t mapped = ScratchMapping::Size;
    unsigned char* const bytes = mapping.Bytes();
    unsigned char* const block = bytes + 4096 + 3;
    const std::size_t size = 9 * MiB;
    AdviseHugePages(block, size);
    for (std::size_t i = 0; i < size; i += 4096) {
        block[i] = static_cast<unsigned char>(i / 4096);
    }

    const auto begin = reinterpret_cast<std::uintptr_t>(bytes);
    const HugePageSpan span = WholeHugePages(reinterpret_cast<std::uintptr_t>(block), size);
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> inside;
    for (const auto& range : HugePageMappings()) {
        if (range.first < begin + mapped && range.second > begin) {
            inside.push_back(range);
        }
    }
    bool readBack = true;
    for (std::size_t i = 0; i < size; i += 4096) {
        readBack = readBack && block[i] == static_cast<unsigned char>(i / 4096);
    }
    EXPECT_TRUE(readBack);
    if (inside.empty()) {
        GTEST_SKIP() << "this system marks no memory for huge pages on request";
    }
    ASSERT_EQ(inside.size(), 1U);
    EXPECT_EQ(inside.front().first, span.first);
    EXPECT_EQ(inside.front().second, span.first + span.bytes);
}

// A block made ready for writing keeps what it holds, and every page lying
// wholly inside it is there before anything writes to it.
TEST(HugePages, MappingForWritingKeepsTheContentsAndMapsThePages) {
    const ScratchMapping mapping;
    ASSERT_TRUE(mapping.Mapped());
    constexpr std::size_t mapped = ScratchMapping::Size;
    unsigned char* const bytes = mapping.Bytes();
    constexpr std::size_t page = 4096;
    // From the middle of a page to the middle of another: 2303 whole pages.
    unsigned char* const block = bytes + 5 * page + 100;
    constexpr std::size_t size = 9 * MiB;
    block[0] = 7;
    block[size - 1] = 9;
    MapForWriting(block, size);

    std::vector<unsigned char> resident(mapped / page);
    ASSERT_EQ(::mincore(bytes, mapped, resident.data()), 0);
    std::size_t inside = 0;
    for (std::size_t i = 0; i < resident.size(); ++i) {
        const unsigned char* const at = bytes + i * page;
        if (at >= block && at + page <= block + size && (resident[i] & 1U) != 0) {
            ++inside;
        }
    }
    const bool kept = block[0] == 7 && block[size - 1] == 9 && block[size / 2] == 0;
    // Whether the system maps pages on request at all, asked of the last page.
    bool populates = false;
#ifdef MADV_POPULATE_WRITE
    populates = ::madvise(bytes + mapped - page, page, MADV_POPULATE_WRITE) == 0;
#endif
    EXPECT_TRUE(kept);
    if (!populates) {
        GTEST_SKIP() << "this system maps no pages on request";
    }
    EXPECT_EQ(inside, size / page - 1);
}

} // namespace
