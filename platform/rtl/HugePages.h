#pragma once

#include <cstddef>
#include <cstdint>

// The first write to a fresh block of tens of MiB costs a page fault every
// 4 KiB, which for a click's buffers takes about as long as filling them.
// Backed by 2 MiB pages, the same block faults in a fifth of the time. Where
// the system gives huge pages only on request (the common setting), a large
// buffer asks for them right after it is allocated, before anything writes
// to it; the allocation itself stays with operator new.

/// The size of a huge page.
inline constexpr std::size_t HugePageBytes = std::size_t{2} << 20U;

/// Blocks smaller than this are left as they are: they gain little, and
/// advising them would split the heap into many small mappings.
inline constexpr std::size_t HugePageAdviceFrom = std::size_t{4} << 20U;

/// The huge pages lying wholly inside a block: `bytes` bytes from `first`.
struct HugePageSpan {
    std::uintptr_t first = 0;
    std::size_t bytes = 0;
};

/// The whole huge pages (HugePageBytes each, on multiples of it) inside the
/// `bytes` bytes at `address`; empty (all zero) for a block smaller than
/// HugePageAdviceFrom, one that holds no whole huge page, or one that would
/// run past the end of the address space.
HugePageSpan WholeHugePages(std::uintptr_t address, std::size_t bytes) noexcept;

/// Asks the system to back WholeHugePages of the `bytes` bytes at `block`
/// with huge pages. Only advice, never touching memory outside the block:
/// where the system refuses (huge pages turned off, an old kernel) the
/// block works the same with ordinary pages.
void AdviseHugePages(void* block, std::size_t bytes) noexcept;

/// Blocks smaller than this are left to fault in as they are written.
inline constexpr std::size_t MapForWritingFrom = std::size_t{1} << 20U;

/// Has the system map the pages of a fresh block of `bytes` bytes at `block`
/// in one go, huge ones where it gives them (AdviseHugePages first, as the
/// page size is chosen when a page is mapped), so that filling the block then
/// takes no page fault every few KiB. The contents stay as they are. Only a
/// hint: where the system cannot, the pages fault in as they are written.
void MapForWriting(void* block, std::size_t bytes) noexcept;
