#pragma once

#include <algorithm>
#include <sstream>
#include <string>

/// Where two pictures of `width` x `height` pixels first differ, row by
/// row, with a window of both about that pixel, one `glyph(pixel)` each
/// ('[' and ']' around the pixel itself), and how many pixels differ in
/// all; empty when they agree everywhere. `expected(x, y)` and `found(x, y)`
/// give the pixels.
template <class Expected, class Found, class Glyph>
std::string PictureDifference(int width, int height, Expected expected, Found found, Glyph glyph) {
    constexpr int Reach = 3;
    int firstX = -1;
    int firstY = -1;
    long differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (expected(x, y) != found(x, y)) {
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    }
    if (differing == 0) {
        return {};
    }
    std::ostringstream out;
    out << differing << " pixels differ, the first at (" << firstX << ", " << firstY
        << "); expected, then found, from (" << std::max(0, firstX - Reach) << ", "
        << std::max(0, firstY - Reach) << "):\n";
    const auto window = [&](auto pixel) {
        for (int y = std::max(0, firstY - Reach); y <= std::min(height - 1, firstY + Reach); ++y) {
            out << "  ";
            for (int x = std::max(0, firstX - Reach); x <= std::min(width - 1, firstX + Reach);
                 ++x) {
                const bool first = x == firstX && y == firstY;
                out << (first ? "[" : " ") << glyph(pixel(x, y)) << (first ? "]" : " ");
            }
            out << '\n';
        }
    };
    window(expected);
    out << "  --\n";
    window(found);
    return out.str();
}
