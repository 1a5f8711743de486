#pragma once

#include <cstddef>

// Address space set aside for the last word: a click that ran out of memory
// may have taken the very last there was, and the box that says so needs a
// few megabytes of its own (the dialog, its layout, its icon, the glyphs of
// its text). Given back just before the box is built and taken again once
// it has closed. The block is mapped but never touched, so it costs address
// space, not memory, until it is given back.
class MemoryReserve {
public:
    /// Sets `bytes` aside; holds nothing when even that fails.
    explicit MemoryReserve(std::size_t bytes) noexcept;
    ~MemoryReserve();
    MemoryReserve(const MemoryReserve&) = delete;
    MemoryReserve& operator=(const MemoryReserve&) = delete;
    MemoryReserve(MemoryReserve&&) = delete;
    MemoryReserve& operator=(MemoryReserve&&) = delete;

    /// Gives the block back, so that what comes next may use its room.
    void Release() noexcept;
    /// Sets the block aside again unless it is held; false when there is no
    /// room for it now (the next Restore tries again).
    bool Restore() noexcept;
    bool Held() const { return block_ != nullptr; }
    /// Whether `bytes` of address space could be had now, all in one.
    static bool RoomFor(std::size_t bytes) noexcept;
    std::size_t Bytes() const { return bytes_; }

private:
    std::size_t bytes_;
    void* block_ = nullptr;
};
