#pragma once

#include "platform/rtl/HugePages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// A growable array of 32-bit integers, the y values of a series while every
// one is whole. It does what a vector of them would, and two things more: a
// value can be appended into room already made with nothing but a store and
// an increment, which is what a load of millions of points comes down to;
// and it can take over a vector's memory as its values, so that a list read
// from a file becomes the points without a copy. The room is a vector whose
// size is the room, the count of values is kept apart.
class WholeValues {
public:
    WholeValues() = default;
    /// The values of `values`, in its memory.
    explicit WholeValues(std::vector<std::int32_t>&& values) noexcept
        : room_(std::move(values)), size_(room_.size()) {}
    WholeValues(WholeValues&& other) noexcept
        : room_(std::exchange(other.room_, {})), size_(std::exchange(other.size_, 0)) {}
    WholeValues& operator=(WholeValues&& other) noexcept {
        room_ = std::exchange(other.room_, {});
        size_ = std::exchange(other.size_, 0);
        return *this;
    }
    WholeValues(const WholeValues&) = delete;
    WholeValues& operator=(const WholeValues&) = delete;
    ~WholeValues() = default;

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return room_.size(); }
    bool empty() const { return size_ == 0; }
    std::int32_t* data() { return room_.data(); }
    const std::int32_t* data() const { return room_.data(); }
    std::int32_t* begin() { return room_.data(); }
    std::int32_t* end() { return room_.data() + size_; }
    const std::int32_t* begin() const { return room_.data(); }
    const std::int32_t* end() const { return room_.data() + size_; }
    std::int32_t& operator[](std::size_t index) { return room_[index]; }
    std::int32_t operator[](std::size_t index) const { return room_[index]; }
    operator std::span<const std::int32_t>() const { return {room_.data(), size_}; }

    /// Drops the values and keeps the room.
    void clear() { size_ = 0; }

    /// Room for `count` values in all; on failure the values are as they
    /// were. Large room has its pages mapped before anything is written to
    /// it, huge ones where the system gives them (MapForWriting), so that
    /// filling it takes no page faults.
    void reserve(std::size_t count) {
        if (count <= capacity()) {
            return;
        }
        std::vector<std::int32_t> room;
        room.reserve(count);
        MapForWriting(room.data(), count * sizeof(std::int32_t));
        room.assign(begin(), end());
        room.resize(count);
        room_ = std::move(room);
    }

    /// Appends into room that is there: size() < capacity().
    void AppendInRoom(std::int32_t value) {
        room_[size_] = value;
        ++size_;
    }

    void push_back(std::int32_t value) {
        if (size_ == capacity()) {
            reserve(std::max<std::size_t>(size_ + 1, 2 * size_));
        }
        AppendInRoom(value);
    }

    /// Inserts before `position`, which must lie in [begin(), end()].
    void insert(const std::int32_t* position, std::int32_t value) {
        const auto index = static_cast<std::size_t>(position - begin());
        push_back(value);
        std::rotate(begin() + index, end() - 1, end());
    }

private:
    // room_.size() is the room; the first size_ of it are the values.
    std::vector<std::int32_t> room_;
    std::size_t size_ = 0;
};
