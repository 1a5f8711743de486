#pragma once

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

// Comparisons of two pictures that say where they fail: the first pixel,
// row by row, and a window of both pictures about it. A picture is anything
// that gives its pixel at (x, y); `glyph` turns a pixel into what is printed.

namespace picture_difference {

inline constexpr int Reach = 3; // pixels of the window either side

template <class Pixel, class Glyph>
void PrintWindow(std::ostringstream& out, int width, int height, int atX, int atY, Pixel pixel,
                 Glyph glyph) {
    for (int y = std::max(0, atY - Reach); y <= std::min(height - 1, atY + Reach); ++y) {
        out << "  ";
        for (int x = std::max(0, atX - Reach); x <= std::min(width - 1, atX + Reach); ++x) {
            const bool at = x == atX && y == atY;
            out << (at ? "[" : " ") << glyph(pixel(x, y)) << (at ? "]" : " ");
        }
        out << '\n';
    }
}

// The first of `count` failing pixels, at (x, y), said with both windows.
template <class Expected, class Found, class Glyph>
std::string Report(const char* what, long count, int width, int height, int x, int y,
                   Expected expected, Found found, Glyph glyph) {
    std::ostringstream out;
    out << count << " pixels " << what << ", the first at (" << x << ", " << y
        << "); expected, then found, from (" << std::max(0, x - Reach) << ", "
        << std::max(0, y - Reach) << "):\n";
    PrintWindow(out, width, height, x, y, expected, glyph);
    out << "  --\n";
    PrintWindow(out, width, height, x, y, found, glyph);
    return out.str();
}

} // namespace picture_difference

/// Where two pictures of `width` x `height` pixels first differ, with a
/// window of both about that pixel ('[' and ']' around it) and how many
/// pixels differ in all; empty when they agree everywhere.
template <class Expected, class Found, class Glyph>
std::string PictureDifference(int width, int height, Expected expected, Found found, Glyph glyph) {
    int firstX = -1;
    int firstY = -1;
    long differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (expected(x, y) != found(x, y) && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    return differing == 0 ? std::string()
                          : picture_difference::Report("differ", differing, width, height, firstX,
                                                       firstY, expected, found, glyph);
}

/// The distance rule between two sets of pixels: where a pixel set in
/// `from` first has no pixel set in `to` within one pixel (its own place
/// included), with a window of both ('#' set, '.' not) and how many are so;
/// empty when every one has.
template <class From, class To> std::string PixelsFarFrom(int width, int height, From from, To to) {
    const auto near = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < width && ny < height && to(nx, ny)) {
                    return true;
                }
            }
        }
        return false;
    };
    int firstX = -1;
    int firstY = -1;
    long far = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (from(x, y) && !near(x, y) && far++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    return far == 0 ? std::string()
                    : picture_difference::Report("with none of the other within a pixel", far,
                                                 width, height, firstX, firstY, from, to,
                                                 [](bool set) { return set ? '#' : '.'; });
}

/// PixelsFarFrom of two pictures kept as one flag a pixel, row by row,
/// `width` pixels a row.
inline std::string PixelsFarFrom(const std::vector<bool>& from, const std::vector<bool>& to,
                                 int width) {
    const auto at = [width](const std::vector<bool>& drawn) {
        return [&drawn, width](int x, int y) {
            return static_cast<bool>(
                drawn[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)]);
        };
    };
    return PixelsFarFrom(width, static_cast<int>(from.size()) / width, at(from), at(to));
}
