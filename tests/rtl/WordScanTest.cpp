#include "platform/rtl/WordScan.h"

#include <array>
#include <cstddef>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Every byte value at every place among blanks, over more than two vector
// steps and a tail, with the end before, at and after it: only a byte above
// 32 before the end stops the skip.
TEST(WordScan, SkipsBlanksUpToTheFirstByteAboveSpace) {
    constexpr std::size_t length = 40;
    for (const std::size_t stop :
         {std::size_t{0}, std::size_t{15}, std::size_t{16}, std::size_t{33}, length}) {
        for (std::size_t place = 0; place < length; ++place) {
            for (int value = 0; value < 256; ++value) {
                std::string bytes(length, ' ');
                for (std::size_t i = 0; i < length; i += 3) {
                    bytes[i] = i % 2 == 0 ? '\0' : '\n';
                }
                bytes[place] = static_cast<char>(value);
                SCOPED_TRACE("byte " + std::to_string(value) + " at " + std::to_string(place) +
                             ", end " + std::to_string(stop));
                const char* const begin = bytes.data();
                const bool found = place < stop && value > ' ';
                EXPECT_EQ(SkipBlanks(begin, begin + stop), found ? begin + place : begin + stop);
            }
        }
    }
}

// The line count against a byte-by-byte model, on bytes that sit right at the
// borders (LF, space, the blanks 0 and 32, and 33, 127, 128 and 255 above
// them), for every length and start within a few 64-byte steps, with the open
// line coming in either way.
TEST(WordScan, CountsTheLinesThatHoldANonBlankByte) {
    constexpr std::array<unsigned char, 9> alphabet = {'\n', '\n', ' ', 0, 32, 33, 127, 128, 255};
    std::mt19937 random(11);
    std::vector<char> bytes(300);
    for (int round = 0; round < 40; ++round) {
        for (char& byte : bytes) {
            // Runs of blanks now and then, so that whole words hold no LF.
            byte = static_cast<char>(round % 4 == 0 ? ' ' : alphabet[random() % alphabet.size()]);
            if (random() % 23 == 0) {
                byte = '\n';
            }
        }
        for (std::size_t start = 0; start < 16; ++start) {
            for (std::size_t length = 0; start + length <= bytes.size();
                 length += 1 + length / 40) {
                for (const bool openBefore : {false, true}) {
                    bool modelOpen = openBefore;
                    std::size_t modelLines = 0;
                    for (std::size_t i = start; i < start + length; ++i) {
                        const auto byte = static_cast<unsigned char>(bytes[i]);
                        if (byte == '\n') {
                            modelLines += modelOpen ? 1U : 0U;
                            modelOpen = false;
                        } else if (byte > ' ') {
                            modelOpen = true;
                        }
                    }
                    bool open = openBefore;
                    const char* const begin = bytes.data() + start;
                    SCOPED_TRACE("round " + std::to_string(round) + ", bytes " +
                                 std::to_string(start) + " to " + std::to_string(start + length));
                    EXPECT_EQ(CountClosedNonBlankLines(begin, begin + length, open), modelLines);
                    EXPECT_EQ(open, modelOpen);
                }
            }
        }
    }
}

} // namespace
