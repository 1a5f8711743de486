#include "platform/rtl/LineEnd.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Every byte value at every place, over more than one 64-byte step, a
// 16-byte step and a tail, with the end before, at and after it: only an LF
// or a Ctrl-Z before the end is found.
TEST(LineEnd, FindsTheFirstLineFeedOrCtrlZBeforeTheEnd) {
    constexpr std::size_t length = 100;
    for (const std::size_t stop : {std::size_t{0}, std::size_t{15}, std::size_t{16},
                                   std::size_t{63}, std::size_t{64}, std::size_t{81}, length}) {
        for (std::size_t place = 0; place < length; ++place) {
            for (int value = 0; value < 256; ++value) {
                std::string bytes(length, '7');
                bytes[place] = static_cast<char>(value);
                SCOPED_TRACE("byte " + std::to_string(value) + " at " + std::to_string(place) +
                             ", end " + std::to_string(stop));
                const char* const begin = bytes.data();
                const bool found = place < stop && (value == '\n' || value == 26);
                EXPECT_EQ(FindLineEnd(begin, begin + stop), found ? begin + place : begin + stop);
            }
        }
    }
    const std::string both = "12\r\x1a\n\n";
    EXPECT_EQ(FindLineEnd(both.data(), both.data() + both.size()), both.data() + 3);
}

// The CRs of a text erased in place against the plain rule: every other byte
// kept in order, whatever stands around the CRs.
TEST(LineEnd, ErasesEveryCrAndKeepsTheRest) {
    std::vector<std::string> texts = {
        "",    "\r",   "\r\r\r",     "1",      "1\r",
        "\r1", "1\r2", "12\r\r34\r", "\n\r\n", std::string(3, '\0') + "\r" + std::string(2, '\0')};
    std::string longer;
    for (int i = 0; i < 5000; ++i) {
        longer += (i % 7 == 0 || i % 11 == 0) ? '\r' : static_cast<char>('a' + i % 26);
    }
    texts.push_back(longer);
    for (const std::string& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(text.substr(0, 20)));
        std::string expected = text;
        std::erase(expected, '\r');
        std::string erased = text;
        erased.resize(EraseCrs(erased.data(), erased.size()));
        EXPECT_EQ(erased, expected);
    }
}

} // namespace
