// Runs out of memory at each allocation of a click in turn, through a
// replaced operator new, and checks that the chart keeps its points and its
// picture every time.

#include "platform/charts/TChart.h"
#include "platform/charts/TLineSeries.h"
#include "tests/support/TemporaryWorkingDirectory.h"
#include "tests/support/WriteFile.h"
#include "ui/Unit1.h"

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <gtest/gtest.h>
#include <new>
#include <vector>

namespace {

// The allocation, counted from the arming, that fails; 0 while disarmed.
// Plain globals: operator new must not allocate to find them.
std::size_t failAt = 0;
std::size_t allocations = 0;

void* Allocate(std::size_t bytes) {
    if (failAt != 0 && ++allocations == failAt) {
        throw std::bad_alloc();
    }
    if (void* const memory = std::malloc(bytes == 0 ? 1 : bytes)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t bytes, std::align_val_t alignment) {
    if (failAt != 0 && ++allocations == failAt) {
        throw std::bad_alloc();
    }
    const auto align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    void* memory = nullptr;
    if (::posix_memalign(&memory, align, bytes == 0 ? 1 : bytes) == 0) {
        return memory;
    }
    throw std::bad_alloc();
}

// Fails the `n`th allocation from here on, while it lives.
class FailingAllocation {
public:
    explicit FailingAllocation(std::size_t n) {
        allocations = 0;
        failAt = n;
    }
    ~FailingAllocation() { failAt = 0; }
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
    /// Whether the failing allocation was reached.
    static bool Reached() { return allocations >= failAt; }
};

struct Point {
    double x;
    double y;
    std::uint32_t colour;
    friend bool operator==(const Point&, const Point&) = default;
};

std::vector<Point> PointsOf(const TLineSeries& series) {
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(series.Count()));
    for (int i = 0; i < series.Count(); ++i) {
        points.push_back({series.XValue(i), series.YValue(i), series.ValueColor(i).Value});
    }
    return points;
}

QByteArray Records(int count, int scale) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        bytes += QByteArray::number((i * scale) % 977 - 400) + "\n";
    }
    return bytes;
}

TEST(OutOfMemory, EveryFailingAllocationOfAClickLeavesTheChartAsItWas) {
    const TemporaryWorkingDirectory directory("ui_memory");
    TForm1 form;
    form.resize(640, 480);
    // Hidden, as no allocation of the window system may come between the
    // click and its check.
    WriteFile("output.csv", Records(300, 7).toStdString());
    form.Button1Click(nullptr);
    const std::vector<Point> before = PointsOf(*form.Chart1->Series(0));
    const QImage picture = form.Chart1->grab().toImage();
    ASSERT_EQ(before.size(), 300U);

    WriteFile("output.csv", Records(5000, 13).toStdString());
    std::size_t step = 1;
    for (;; ++step) {
        bool failed = false;
        {
            const FailingAllocation failing(step);
            try {
                form.Button1Click(nullptr);
            } catch (const std::exception&) {
                failed = true;
            }
            if (!FailingAllocation::Reached()) {
                ASSERT_FALSE(failed);
                break;
            }
        }
        SCOPED_TRACE(step);
        ASSERT_TRUE(failed) << "allocation " << step << " failed, yet the click went on";
        ASSERT_EQ(PointsOf(*form.Chart1->Series(0)), before);
        ASSERT_EQ(form.Chart1->grab().toImage(), picture);
    }
    EXPECT_GT(step, 2U); // the value list and the series' room at least
    EXPECT_EQ(form.Chart1->Series(0)->Count(), 5000);
}

} // namespace

// Every form of new and delete is replaced, so that no allocation mixes
// this heap with another.
void* operator new(std::size_t bytes) {
    return Allocate(bytes);
}
void* operator new[](std::size_t bytes) {
    return Allocate(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t& /*tag*/) noexcept {
    try {
        return Allocate(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept {
    return operator new(bytes, tag);
}
void* operator new(std::size_t bytes, std::align_val_t alignment) {
    return AllocateAligned(bytes, alignment);
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) {
    return AllocateAligned(bytes, alignment);
}
void* operator new(std::size_t bytes, std::align_val_t alignment,
                   const std::nothrow_t& /*tag*/) noexcept {
    try {
        return AllocateAligned(bytes, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t bytes, std::align_val_t alignment,
                     const std::nothrow_t& tag) noexcept {
    return operator new(bytes, alignment, tag);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t /*bytes*/) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t /*bytes*/) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t& /*tag*/) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t& /*tag*/) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t /*alignment*/) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t /*alignment*/) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t /*bytes*/, std::align_val_t /*alignment*/) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t /*bytes*/,
                       std::align_val_t /*alignment*/) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t /*alignment*/,
                     const std::nothrow_t& /*tag*/) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t /*alignment*/,
                       const std::nothrow_t& /*tag*/) noexcept {
    std::free(memory);
}
