#include "platform/forms/MemoryReserve.h"

#include <sys/mman.h>

MemoryReserve::MemoryReserve(std::size_t bytes) noexcept : bytes_(bytes) {
    Restore();
}

MemoryReserve::~MemoryReserve() {
    Release();
}

void MemoryReserve::Release() noexcept {
    if (block_ != nullptr) {
        ::munmap(block_, bytes_);
        block_ = nullptr;
    }
}

bool MemoryReserve::Restore() noexcept {
    if (block_ == nullptr && bytes_ != 0) {
        // A mapping of its own, not the heap's: unmapped, its room is back
        // for whatever asks next, the allocator's arenas and Qt's included.
        void* const block =
            ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        block_ = block == MAP_FAILED ? nullptr : block;
    }
    return block_ != nullptr;
}

bool MemoryReserve::RoomFor(std::size_t bytes) noexcept {
    MemoryReserve trial(bytes);
    return trial.Held();
}
