#include "platform/charts/density/RowBits.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>

namespace {

// Three words of rows, with stretches set across the word boundaries, where
// a mask built one bit too short or too long goes wrong.
TEST(RowBits, StretchesAcrossWordBoundaries) {
    std::array<std::uint64_t, 3> bits{};
    SetRows(bits.data(), 60, 10);  // 60..69, over the first boundary
    SetRows(bits.data(), 128, 64); // the whole last word
    SetRows(bits.data(), 0, 1);
    EXPECT_EQ(bits[0], std::uint64_t{0xF} << 60 | 1U);
    EXPECT_EQ(bits[1], std::uint64_t{0x3F});
    EXPECT_EQ(bits[2], ~std::uint64_t{0});

    EXPECT_TRUE(AllRows(bits.data(), 60, 10));
    EXPECT_FALSE(AllRows(bits.data(), 59, 10));
    EXPECT_FALSE(AllRows(bits.data(), 61, 10));
    EXPECT_TRUE(AllRows(bits.data(), 128, 64));
    EXPECT_FALSE(AllRows(bits.data(), 127, 2));
    EXPECT_TRUE(AllRows(bits.data(), 5, 0));

    const struct {
        std::size_t from;
        bool set;
        std::size_t expected;
    } searches[] = {
        {0, true, 0},    {1, true, 60},     {65, true, 65},   {70, true, 128},  {0, false, 1},
        {60, false, 70}, {128, false, 192}, {191, true, 191}, {192, true, 192}, {500, false, 192},
    };
    for (const auto& row : searches) {
        SCOPED_TRACE(testing::Message() << row.from << (row.set ? " set" : " clear"));
        EXPECT_EQ(NextRow(bits.data(), bits.size(), row.from, row.set), row.expected);
    }
}

// Every offset across a word's edges, every word of the result: a shift
// taken the wrong way or by 64 loses or invents rows at the boundaries.
TEST(RowBits, ShiftedWordsAreTheRowsFromTheOffset) {
    const std::array<std::uint64_t, 3> bits = {0x8000000000000001U, 0xF0F0F0F0F0F0F0F1U,
                                               0x00000000FFFFFFFFU};
    const auto row = [&](std::size_t r) {
        return r < 64 * bits.size() && (bits[r / 64] >> (r % 64) & 1U) != 0;
    };
    for (const std::size_t offset :
         {0U, 1U, 31U, 63U, 64U, 65U, 127U, 128U, 129U, 191U, 192U, 200U}) {
        for (std::size_t w = 0; w < 4; ++w) {
            std::uint64_t expected = 0;
            for (std::size_t r = 0; r < 64; ++r) {
                expected |= (row(64 * w + offset + r) ? std::uint64_t{1} : 0U) << r;
            }
            SCOPED_TRACE(testing::Message() << "offset " << offset << " word " << w);
            EXPECT_EQ(ShiftedWord(bits.data(), bits.size(), offset, w), expected);
        }
    }
}

} // namespace
