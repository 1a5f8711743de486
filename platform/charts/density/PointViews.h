#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Read-only views of a series' points in the compact forms the series keeps
// them in. Each reads like an array of its values (operator[], size(),
// empty()) and holds no copy: it is valid while the storage it views is
// unchanged.

/// The x of the points: stored, or implicit (x = index) for points that were
/// appended at x = 0, 1, 2, ... and so need no memory at all.
class XView {
public:
    XView() = default;
    XView(std::span<const double> stored) : stored_(stored.data()), size_(stored.size()) {}
    XView(const std::vector<double>& stored) : XView(std::span<const double>(stored)) {}
    /// x = i for each of `count` points.
    static XView Implicit(std::size_t count) {
        XView view;
        view.size_ = count;
        return view;
    }

    double operator[](std::size_t i) const {
        return stored_ != nullptr ? stored_[i] : static_cast<double>(i);
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    /// Whether x is the index, with nothing stored.
    bool IsImplicit() const { return stored_ == nullptr; }

private:
    const double* stored_ = nullptr;
    std::size_t size_ = 0;
};

/// The y of the points: 32-bit integers while every y is one, else doubles.
class YView {
public:
    YView() = default;
    YView(std::span<const double> wide) : wide_(wide.data()), size_(wide.size()) {}
    YView(const std::vector<double>& wide) : YView(std::span<const double>(wide)) {}
    YView(std::span<const std::int32_t> whole) : whole_(whole.data()), size_(whole.size()) {}
    YView(const std::vector<std::int32_t>& whole) : YView(std::span<const std::int32_t>(whole)) {}

    double operator[](std::size_t i) const {
        return wide_ != nullptr ? wide_[i] : static_cast<double>(whole_[i]);
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    /// Where the values live; changes whenever the storage moved.
    const void* Address() const {
        return wide_ != nullptr ? static_cast<const void*>(wide_) : whole_;
    }

    /// Calls `visit` with a span of the values in their stored type, so that
    /// a pass over many of them does not test the form at each.
    template <class F> decltype(auto) Visit(F&& visit) const {
        if (wide_ != nullptr || size_ == 0) {
            return visit(std::span<const double>(wide_, wide_ != nullptr ? size_ : 0));
        }
        return visit(std::span<const std::int32_t>(whole_, size_));
    }

private:
    const double* wide_ = nullptr;
    const std::int32_t* whole_ = nullptr;
    std::size_t size_ = 0;
};

/// A stretch of points of one colour, from `First` to the next run's First.
struct ColorRun {
    std::size_t First = 0;
    std::uint32_t Color = 0; // 0x00BBGGRR
};

/// The colours of the points, one per point or as runs of equal colour; a
/// load in one colour is a single run whatever its length.
class ColorView {
public:
    ColorView() = default;
    /// `runs` ordered by First, the first at 0, over `count` points.
    ColorView(std::span<const ColorRun> runs, std::size_t count) : runs_(runs), size_(count) {}
    ColorView(std::span<const std::uint32_t> perPoint)
        : perPoint_(perPoint.data()), size_(perPoint.size()) {}
    ColorView(const std::vector<std::uint32_t>& perPoint)
        : ColorView(std::span<const std::uint32_t>(perPoint)) {}

    std::uint32_t operator[](std::size_t i) const {
        if (perPoint_ != nullptr) {
            return perPoint_[i];
        }
        if (runs_.size() == 1) {
            return runs_.front().Color;
        }
        const auto after =
            std::upper_bound(runs_.begin(), runs_.end(), i,
                             [](std::size_t at, const ColorRun& run) { return at < run.First; });
        return (after - 1)->Color;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    /// Whether every point has the same colour.
    bool OneColor() const { return perPoint_ == nullptr && runs_.size() <= 1; }
    /// Whether the points [first, last), first < last <= size(), all have
    /// the colour of `first`: a look at the runs there, not at each point.
    bool SameOver(std::size_t first, std::size_t last) const {
        if (perPoint_ != nullptr) {
            const std::uint32_t color = perPoint_[first];
            bool same = true;
            for (std::size_t i = first + 1; i < last; ++i) {
                same = same && perPoint_[i] == color;
            }
            return same;
        }
        if (runs_.size() <= 1) {
            return true;
        }
        auto run =
            std::upper_bound(runs_.begin(), runs_.end(), first,
                             [](std::size_t at, const ColorRun& r) { return at < r.First; }) -
            1;
        const std::uint32_t color = run->Color;
        for (++run; run != runs_.end() && run->First < last; ++run) {
            if (run->Color != color) {
                return false;
            }
        }
        return true;
    }

private:
    const std::uint32_t* perPoint_ = nullptr;
    std::span<const ColorRun> runs_;
    std::size_t size_ = 0;
};
