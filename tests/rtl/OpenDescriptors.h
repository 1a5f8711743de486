#pragma once

#include <cstddef>
#include <filesystem>
#include <iterator>

/// How many file descriptors this process holds, as /proc/self/fd lists them
/// (the listing's own descriptor included, the same on every call).
inline std::ptrdiff_t CountOpenDescriptors() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator{});
}
