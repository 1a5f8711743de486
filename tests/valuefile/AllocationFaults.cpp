/*
 * Puts counting and scheduled failures in front of malloc for the whole executable. The operator
 * new forms lead to Allocate or AllocateAligned, which first ask ShouldFail and then add the block
 * to the byte counters; the delete forms lead to Release, which takes it off again. An
 * AllocationFaults object works through the one global schedule, in force from its constructor to
 * its destructor. The byte counters run on whether or not such an object lives.
 */
#include "tests/valuefile/AllocationFaults.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <stdexcept>

namespace {

// Plain globals with constant initialisation: operator new runs before any
// constructor of this file could.
struct Schedule {
    bool active = false;
    // Once set, ShouldFail neither fails nor counts any more, so one schedule causes at most one
    // failure and the code handling it can allocate.
    bool failed = false;
    int count = 0;
    int failNth = 0;           // 0: none
    std::size_t failLeast = 0; // 0: no failure by size
    std::size_t failMost = 0;
};

constinit Schedule schedule{};
constinit std::atomic<std::size_t> liveBytes{0};
constinit std::atomic<std::size_t> peakBytes{0};

// With failNth 3, calls 1 and 2 return false, call 3 returns true, and later calls leave at the
// first test with count still 3.
bool ShouldFail(std::size_t size) noexcept {
    if (!schedule.active || schedule.failed) {
        return false;
    }
    ++schedule.count;
    // The count is at least 1 here, so a failNth of 0 matches nothing.
    const bool fail =
        schedule.count == schedule.failNth ||
        (schedule.failLeast != 0 && size >= schedule.failLeast && size <= schedule.failMost);
    schedule.failed = fail;
    return fail;
}

void* Allocate(std::size_t size) {
    if (ShouldFail(size)) {
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which the test below would take for lack of memory.
    void* const block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    // Counts the usable size, which can exceed the request, because Release can get that same
    // number from the pointer alone.
    const std::size_t live = liveBytes += ::malloc_usable_size(block);
    std::size_t peak = peakBytes.load();
    // A failed exchange reloads peak, so the loop ends once this value is stored or another thread
    // has stored one at least as high.
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    if (ShouldFail(size)) {
        throw std::bad_alloc();
    }
    // posix_memalign rejects an alignment below the size of a pointer: with 8-byte pointers, 4 is
    // raised to 8.
    const std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    void* block = nullptr;
    if (::posix_memalign(&block, align, size == 0 ? 1 : size) != 0) {
        throw std::bad_alloc();
    }
    const std::size_t live = liveBytes += ::malloc_usable_size(block);
    std::size_t peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return block;
}

void Release(void* block) noexcept {
    if (block != nullptr) {
        // The size must be read before the block is freed. Blocks from posix_memalign also go back
        // through free, so both kinds can end here.
        liveBytes -= ::malloc_usable_size(block);
        std::free(block);
    }
}

} // namespace

// The replaceable global allocation functions; each pair meets in Allocate
// and Release.
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    // An exception leaving a noexcept function would end the process, so a scheduled failure
    // becomes null here.
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept {
    Release(block);
}
void operator delete[](void* block) noexcept {
    Release(block);
}
void operator delete(void* block, std::size_t /*size*/) noexcept {
    Release(block);
}
void operator delete[](void* block, std::size_t /*size*/) noexcept {
    Release(block);
}
void operator delete(void* block, const std::nothrow_t& /*tag*/) noexcept {
    Release(block);
}
void operator delete[](void* block, const std::nothrow_t& /*tag*/) noexcept {
    Release(block);
}

void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment,
                   const std::nothrow_t& /*tag*/) noexcept {
    try {
        return AllocateAligned(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t& /*tag*/) noexcept {
    try {
        return AllocateAligned(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* block, std::align_val_t /*alignment*/) noexcept {
    Release(block);
}
void operator delete[](void* block, std::align_val_t /*alignment*/) noexcept {
    Release(block);
}
void operator delete(void* block, std::size_t /*size*/, std::align_val_t /*alignment*/) noexcept {
    Release(block);
}
void operator delete[](void* block, std::size_t /*size*/, std::align_val_t /*alignment*/) noexcept {
    Release(block);
}
void operator delete(void* block, std::align_val_t /*alignment*/,
                     const std::nothrow_t& /*tag*/) noexcept {
    Release(block);
}
void operator delete[](void* block, std::align_val_t /*alignment*/,
                       const std::nothrow_t& /*tag*/) noexcept {
    Release(block);
}

AllocationFaults::AllocationFaults() {
    if (schedule.active) {
        throw std::logic_error("only one AllocationFaults at a time");
    }
    // Clears the old count and triggers first, so that the next allocation is number 1.
    schedule = Schedule{};
    schedule.active = true;
}

AllocationFaults::~AllocationFaults() {
    schedule = Schedule{};
}

AllocationFaults& AllocationFaults::FailNth(int nth) {
    schedule.failNth = nth;
    return *this;
}

AllocationFaults& AllocationFaults::FailFirstSized(std::size_t least, std::size_t most) {
    schedule.failLeast = least;
    schedule.failMost = most;
    return *this;
}

int AllocationFaults::Count() const {
    return schedule.count;
}

bool AllocationFaults::Failed() const {
    return schedule.failed;
}

std::size_t AllocationFaults::LiveBytes() {
    return liveBytes.load();
}

std::size_t AllocationFaults::PeakBytes() {
    return peakBytes.load();
}

void AllocationFaults::ResetPeak() {
    peakBytes = liveBytes.load();
}
