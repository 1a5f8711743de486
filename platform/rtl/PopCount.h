#pragma once

#include <cstddef>
#include <cstdint>

/// std::popcount without the call to the library that it becomes where the
/// processor's own instruction is not sure to be there.
constexpr std::size_t PopCount(std::uint64_t bits) noexcept {
    bits -= (bits >> 1U) & 0x5555555555555555U;
    bits = (bits & 0x3333333333333333U) + ((bits >> 2U) & 0x3333333333333333U);
    bits = (bits + (bits >> 4U)) & 0x0F0F0F0F0F0F0F0FU;
    return static_cast<std::size_t>((bits * 0x0101010101010101U) >> 56U);
}
