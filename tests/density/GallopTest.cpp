#include "platform/charts/density/Gallop.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>

namespace {

// Every split of [from, to) into a part where the predicate holds and a part
// where it fails, against both searches: ends of the range, one-point
// ranges and splits on and beside the strides' powers of two; and the
// forward one from a guess.
TEST(Gallop, FindsTheSplitOfEveryRange) {
    for (std::size_t from = 0; from < 5; ++from) {
        for (std::size_t to = from + 1; to < 80; ++to) {
            for (std::size_t split = from; split <= to; ++split) {
                SCOPED_TRACE("[" + std::to_string(from) + ", " + std::to_string(to) +
                             ") split at " + std::to_string(split));
                std::size_t probes = 0;
                if (split > from) {
                    const auto before = [&](std::size_t i) {
                        EXPECT_GE(i, from);
                        EXPECT_LT(i, to);
                        ++probes;
                        return i < split;
                    };
                    EXPECT_EQ(GallopForward(from, to, before), split);
                    // A guess, right, beside, far off or outside the range,
                    // never changes the answer; a right one takes two tests.
                    for (const std::size_t guess :
                         {split, split - 1, split + 1, from, to, from + (to - from) / 2, to + 7}) {
                        probes = 0;
                        EXPECT_EQ(GallopForwardFrom(from, to, guess, before), split)
                            << "guess " << guess;
                        if (guess == split) {
                            EXPECT_LE(probes, 2U);
                        }
                    }
                    probes = 0;
                    EXPECT_EQ(GallopForward(from, to, before), split);
                }
                if (split < to) {
                    const auto after = [&](std::size_t i) {
                        EXPECT_GE(i, from);
                        EXPECT_LT(i, to);
                        return i >= split;
                    };
                    EXPECT_EQ(GallopBackward(from, to, after), split);
                }
                // Galloping asks O(log) of the distance found, not of the range.
                if (split == from + 1) {
                    EXPECT_LE(probes, 2U);
                }
            }
        }
    }
}

} // namespace
