#include "platform/rtl/StrToInt.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Checks one 32-bit pattern in decimal (through both functions), in "$"
// hexadecimal and in negated "0x" hexadecimal; returns false at the first form
// that does not read back.
bool RoundTrips(std::uint32_t bits) {
    std::array<char, 16> text{};
    const auto value = static_cast<std::int32_t>(bits);

    char* end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    const std::string_view decimal(text.data(), static_cast<std::size_t>(end - text.data()));
    // StrToInt reads short digit runs by itself, so both are swept; it cannot
    // throw here unless it is wrong, and a throw ends the sweep as a failure.
    if (TryStrToInt(decimal) != value || StrToInt(decimal) != value) {
        return false;
    }
    text[0] = '$';
    end = std::to_chars(text.data() + 1, text.data() + text.size(), bits, 16).ptr;
    if (TryStrToInt(std::string_view(text.data(), static_cast<std::size_t>(end - text.data()))) !=
        value) {
        return false;
    }
    text[0] = '-';
    text[1] = '0';
    text[2] = 'x';
    end = std::to_chars(text.data() + 3, text.data() + text.size(), bits, 16).ptr;
    return TryStrToInt(
               std::string_view(text.data(), static_cast<std::size_t>(end - text.data()))) ==
           static_cast<std::int32_t>(0U - bits);
}

TEST(StrToIntSweep, EveryBitPatternRoundTrips) {
    constexpr std::uint64_t patterns = std::uint64_t{1} << 32U;
    const std::uint64_t workers = std::max(1U, std::thread::hardware_concurrency());
    std::atomic<std::uint64_t> failures{0};
    std::atomic<std::uint64_t> firstFailure{patterns};
    {
        std::vector<std::jthread> threads;
        for (std::uint64_t worker = 0; worker < workers; ++worker) {
            threads.emplace_back([&, worker] {
                for (std::uint64_t bits = worker; bits < patterns; bits += workers) {
                    if (!RoundTrips(static_cast<std::uint32_t>(bits))) {
                        failures.fetch_add(1);
                        std::uint64_t seen = firstFailure.load();
                        while (bits < seen && !firstFailure.compare_exchange_weak(seen, bits)) {
                        }
                    }
                }
            });
        }
    }
    EXPECT_EQ(failures.load(), 0U) << "first failing pattern 0x" << std::hex << firstFailure.load();
}

} // namespace
