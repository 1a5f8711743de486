#include "platform/charts/density/VectorKernels.h"

#include "platform/charts/density/RowKernels.h"
#include "platform/charts/density/VectorCode.h"

#include <QRectF>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

// Each wide twin against its scalar twin: a long array that no vector width
// divides (8,193 values), and many short ones at odd offsets, whose ragged
// ends are where vector code and its tail loop part. Values reach both ends
// of int32, where a difference overflows, and for doubles fall on row edges.

namespace {

constexpr std::size_t Long = 8193;
constexpr int ShortArrays = 400;

// The wide twins exist on the processor, whatever the switch says; the
// switch is put back as it was.
class VectorKernels : public ::testing::Test {
protected:
    void SetUp() override {
        if (!vector_choice::ProcessorHas256BitVectors()) {
            GTEST_SKIP() << "no 256-bit vectors on this processor";
        }
        forced_ = vector_choice::ForceScalar(false);
    }
    void TearDown() override { vector_choice::ForceScalar(forced_); }

private:
    bool forced_ = false;
};

// Values of one of three kinds: the whole int32 range, a slow walk, and a
// few repeated values including both ends.
std::vector<std::int32_t> Whole(std::mt19937& random, std::size_t count, int kind) {
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int> step(-3, 3);
    std::uniform_int_distribution<int> pick(0, 3);
    constexpr std::array<std::int32_t, 4> few = {INT32_MIN, -1, 7, INT32_MAX};
    std::vector<std::int32_t> y(count);
    std::int32_t at = 0;
    for (std::int32_t& value : y) {
        at += step(random);
        value = kind == 0   ? any(random)
                : kind == 1 ? at
                            : few[static_cast<std::size_t>(pick(random))];
    }
    return y;
}

// A range [first, last) of an array of `size`: the whole, or a random one.
struct Range {
    std::size_t First;
    std::size_t Last;
};

Range Some(std::mt19937& random, std::size_t size) {
    std::uniform_int_distribution<std::size_t> at(0, size - 1);
    std::size_t a = at(random);
    std::size_t b = at(random);
    if (a > b) {
        std::swap(a, b);
    }
    return {a, b + 1};
}

template <class Check> void ForEachArray(Check check) {
    std::mt19937 random(3);
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const std::vector<std::int32_t> y = Whole(random, Long, kind);
        check(y, Range{0, Long});
        check(y, Range{1, Long});
        std::uniform_int_distribution<std::size_t> length(1, 80);
        for (int i = 0; i < ShortArrays; ++i) {
            const std::vector<std::int32_t> shortY = Whole(random, length(random), kind);
            check(shortY, Some(random, shortY.size()));
        }
    }
}

TEST_F(VectorKernels, WholeExtentTwinsAgree) {
    ForEachArray([](const std::vector<std::int32_t>& y, Range range) {
        const vector_kernels::Extent scalar =
            vector_kernels::ScalarWholeExtent(y.data(), range.First, range.Last);
        const vector_kernels::Extent wide =
            vector_kernels::WideWholeExtent(y.data(), range.First, range.Last);
        ASSERT_EQ(wide.Min, scalar.Min);
        ASSERT_EQ(wide.Max, scalar.Max);
        ASSERT_EQ(wide.Step, scalar.Step);
    });
}

// Whole blocks from any point but the first, the step into each included,
// as the extent of each block's range says.
TEST_F(VectorKernels, BlockExtentsTwinsAgreeWithTheExtentOfEachBlock) {
    std::mt19937 random(13);
    constexpr std::size_t Block = vector_kernels::ExtentBlock;
    for (int kind = 0; kind < 3; ++kind) {
        const std::vector<std::int32_t> y = Whole(random, Long, kind);
        for (const std::size_t first : {std::size_t{1}, Block - 1, Block, Block + 1, 3 * Block}) {
            const std::size_t blocks = (Long - first) / Block;
            std::vector<vector_kernels::BlockExtent> scalar(blocks);
            std::vector<vector_kernels::BlockExtent> wide(blocks);
            vector_kernels::ScalarBlockExtents(y.data(), first, blocks, scalar.data());
            vector_kernels::WideBlockExtents(y.data(), first, blocks, wide.data());
            for (std::size_t block = 0; block < blocks; ++block) {
                SCOPED_TRACE("kind " + std::to_string(kind) + ", from " + std::to_string(first) +
                             ", block " + std::to_string(block));
                const std::size_t from = first + block * Block;
                const vector_kernels::Extent extent =
                    vector_kernels::ScalarWholeExtent(y.data(), from, from + Block);
                ASSERT_EQ(scalar[block].Min, extent.Min);
                ASSERT_EQ(scalar[block].Max, extent.Max);
                ASSERT_EQ(scalar[block].Step, extent.Step);
                ASSERT_EQ(wide[block].Min, scalar[block].Min);
                ASSERT_EQ(wide[block].Max, scalar[block].Max);
                ASSERT_EQ(wide[block].Step, scalar[block].Step);
            }
        }
    }
}

TEST_F(VectorKernels, NextToExtremesTwinsAgree) {
    ForEachArray([](const std::vector<std::int32_t>& y, Range range) {
        const auto [lo, hi] =
            std::minmax_element(y.begin() + static_cast<std::ptrdiff_t>(range.First),
                                y.begin() + static_cast<std::ptrdiff_t>(range.Last));
        ASSERT_EQ(
            vector_kernels::WideNextToExtremes(y.data(), range.First, range.Last, *lo, *hi),
            vector_kernels::ScalarNextToExtremes(y.data(), range.First, range.Last, *lo, *hi));
    });
}

TEST_F(VectorKernels, MarkPartsTwinsAgree) {
    ForEachArray([](const std::vector<std::int32_t>& y, Range range) {
        const auto [lo, hi] =
            std::minmax_element(y.begin() + static_cast<std::ptrdiff_t>(range.First),
                                y.begin() + static_cast<std::ptrdiff_t>(range.Last));
        const double span = static_cast<double>(*hi) - static_cast<double>(*lo);
        const double scale = span > 0 ? static_cast<double>(vector_kernels::PartCount) / span : 1;
        // The twins share their loop, so it answers to the rule point by
        // point as well.
        vector_kernels::PartFlags plain{};
        for (std::size_t i = range.First; i < range.Last; ++i) {
            const double part = std::min((static_cast<double>(y[i]) - *lo) * scale,
                                         static_cast<double>(vector_kernels::PartCount - 1));
            plain[static_cast<std::size_t>(part)] = 1;
        }
        vector_kernels::PartFlags scalar{};
        vector_kernels::PartFlags wide{};
        vector_kernels::ScalarMarkParts(y.data(), range.First, range.Last, *lo, scale, scalar);
        ASSERT_EQ(scalar, plain);
        vector_kernels::WideMarkParts(y.data(), range.First, range.Last, *lo, scale, wide);
        ASSERT_EQ(wide, scalar);
        if (vector_choice::ProcessorHas512BitVectors()) {
            vector_kernels::PartFlags wider{};
            vector_kernels::WiderMarkParts(y.data(), range.First, range.Last, *lo, scale, wider);
            ASSERT_EQ(wider, scalar);
        }
    });
}

TEST_F(VectorKernels, PackFlagsTwinsAgree) {
    if (!vector_choice::ProcessorHas512BitVectors()) {
        GTEST_SKIP() << "no 512-bit vectors on this processor";
    }
    std::mt19937 random(11);
    // None, one at either end, every one, and a few or most at random.
    for (int i = 0; i < ShortArrays; ++i) {
        vector_kernels::PartFlags seen{};
        const int kind = i % 5;
        if (kind == 1) {
            seen[i % 2 == 0 ? 0 : seen.size() - 1] = 1;
        }
        const unsigned threshold = kind == 3 ? 10U : 90U;
        for (std::uint8_t& flag : seen) {
            flag = kind == 2 || (kind >= 3 && random() % 100 < threshold) ? 1 : flag;
        }
        ASSERT_EQ(vector_kernels::WiderPackFlags(seen), vector_kernels::ScalarPackFlags(seen));
    }
}

TEST_F(VectorKernels, ChooseWordsTwinsAgree) {
    std::mt19937_64 random(5);
    for (std::size_t i = 0; i < Long; ++i) {
        // Sparse, dense and random bits.
        const std::uint64_t a = random();
        const std::uint64_t b = random();
        const std::uint64_t c = random();
        const std::uint64_t bits = i % 3 == 0 ? a & b & c : i % 3 == 1 ? a | b : a;
        std::array<std::uint32_t, 64> scalar{};
        for (std::uint32_t& word : scalar) {
            word = static_cast<std::uint32_t>(random());
        }
        std::array<std::uint32_t, 64> wide = scalar;
        const auto color = static_cast<std::uint32_t>(random());
        vector_kernels::ScalarChooseWords(scalar.data(), bits, color);
        vector_kernels::WideChooseWords(wide.data(), bits, color);
        ASSERT_EQ(wide, scalar) << "bits " << bits;
    }
}

// The cover's rows of a plot 80 rows tall, as MarkerCover maps them: the box
// two rows beyond the plot either way.
struct Rows {
    ChartTransform View{QRectF(20, 10, 40, 80), {0, 1}, {-1e9, 1e9}};
    RowMapping Map{7, 92, 8, 84, 84 + RowMapping::Pad + 3};
};

template <class T> void ExpectRowTwinsAgree(const std::vector<T>& y) {
    const Rows rows;
    std::vector<std::int32_t> scalar(y.size());
    std::vector<std::int32_t> wide(y.size());
    vector_kernels::ScalarRowBytes(y.data(), y.size(), rows.View, rows.Map, scalar.data());
    vector_kernels::WideRowBytes(y.data(), y.size(), rows.View, rows.Map, wide.data());
    ASSERT_EQ(wide, scalar);
}

TEST_F(VectorKernels, RowBytesTwinsAgree) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> row(-5, 100);
    std::uniform_int_distribution<int> kind(0, 2);
    std::uniform_real_distribution<double> any(-3e9, 3e9);
    // Doubles on row edges and just beside them, and anywhere.
    const auto value = [&]() {
        const double edge = 1e9 - 2e9 / 80 * row(random);
        switch (kind(random)) {
        case 0:
            return edge;
        case 1:
            return std::nextafter(edge, random() % 2 == 0 ? -1e300 : 1e300);
        default:
            return any(random);
        }
    };
    std::vector<double> doubles(Long);
    std::generate(doubles.begin(), doubles.end(), value);
    ExpectRowTwinsAgree(doubles);
    for (int kindOfWhole = 0; kindOfWhole < 3; ++kindOfWhole) {
        ExpectRowTwinsAgree(Whole(random, Long, kindOfWhole));
    }
    std::uniform_int_distribution<std::size_t> length(1, 80);
    for (int i = 0; i < ShortArrays; ++i) {
        std::vector<double> shortDoubles(length(random));
        std::generate(shortDoubles.begin(), shortDoubles.end(), value);
        ExpectRowTwinsAgree(shortDoubles);
        ExpectRowTwinsAgree(Whole(random, length(random), i % 3));
    }
}

} // namespace
