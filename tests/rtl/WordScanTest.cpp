#include "platform/rtl/WordScan.h"

#include <array>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>

namespace {

// Every byte value at every place of two words, before `end` and after it:
// only a CR or a lower byte before `end` may be found, and a line end lying in
// the padding after `end` never is.
TEST(WordScan, FindsOnlyTheFirstMatchingByteBeforeTheEnd) {
    constexpr std::size_t length = 16;
    for (std::size_t place = 0; place < length + WordScanPadding; ++place) {
        for (int value = 0; value < 256; ++value) {
            std::array<char, length + WordScanPadding> bytes{};
            bytes.fill('7');
            bytes[place] = static_cast<char>(value);
            const char* const begin = bytes.data();
            const char* const end = begin + length;
            SCOPED_TRACE("byte " + std::to_string(value) + " at " + std::to_string(place));

            const bool before = place < length;
            const bool crOrBelow = value <= '\r';
            EXPECT_EQ(FindCrOrBelow(begin, end), before && crOrBelow ? begin + place : end);
            const bool inFirstWord = place < WordScanPadding;
            EXPECT_EQ(FindLineFeedInWord(begin, end),
                      inFirstWord && value == '\n' ? begin + place : nullptr);
            EXPECT_EQ(FindLineFeedInWord(begin + WordScanPadding, end),
                      before && !inFirstWord && value == '\n' ? begin + place : nullptr);
        }
    }
}

TEST(WordScan, ReportsTheLowestOfSeveralMatches) {
    const std::string bytes = std::string("12\r\n\t\x01") + std::string(WordScanPadding, '\n');
    EXPECT_EQ(FindCrOrBelow(bytes.data(), bytes.data() + 6), bytes.data() + 2);
    EXPECT_EQ(FindLineFeedInWord(bytes.data(), bytes.data() + 6), bytes.data() + 3);
    EXPECT_EQ(FindLineFeedInWord(bytes.data(), bytes.data() + 3), nullptr);
}

} // namespace
