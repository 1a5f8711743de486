#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// A growable array of 32-bit integers, the y values of a series while every
// one is whole. It does what a vector of them would, and one thing more: a
// value can be appended into room already made with nothing but a store and
// an increment, which is what a load of millions of points comes down to.
// Room is not cleared when made: a load overwrites it at once.
class WholeValues {
public:
    WholeValues() = default;
    WholeValues(WholeValues&& other) noexcept
        : data_(std::move(other.data_)), size_(other.size_), capacity_(other.capacity_) {
        other.size_ = 0;
        other.capacity_ = 0;
    }
    WholeValues& operator=(WholeValues&& other) noexcept {
        data_ = std::move(other.data_);
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.size_ = 0;
        other.capacity_ = 0;
        return *this;
    }
    WholeValues(const WholeValues&) = delete;
    WholeValues& operator=(const WholeValues&) = delete;
    ~WholeValues() = default;

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    std::int32_t* data() { return data_.get(); }
    const std::int32_t* data() const { return data_.get(); }
    std::int32_t* begin() { return data_.get(); }
    std::int32_t* end() { return data_.get() + size_; }
    const std::int32_t* begin() const { return data_.get(); }
    const std::int32_t* end() const { return data_.get() + size_; }
    std::int32_t& operator[](std::size_t index) { return data_[index]; }
    std::int32_t operator[](std::size_t index) const { return data_[index]; }
    operator std::span<const std::int32_t>() const { return {data_.get(), size_}; }

    /// Drops the values and keeps the room.
    void clear() { size_ = 0; }

    /// Room for `count` values in all; on failure the values are as they were.
    void reserve(std::size_t count) {
        if (count <= capacity_) {
            return;
        }
        // Default-initialised: the room is written before it is read.
        std::unique_ptr<std::int32_t[]> room(new std::int32_t[count]);
        std::copy(begin(), end(), room.get());
        data_ = std::move(room);
        capacity_ = count;
    }

    /// Appends into room that is there: size() < capacity().
    void AppendInRoom(std::int32_t value) {
        data_[size_] = value;
        ++size_;
    }

    void push_back(std::int32_t value) {
        if (size_ == capacity_) {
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
    std::unique_ptr<std::int32_t[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
