#pragma once

#include "tests/support/PictureDifference.h"

#include <QImage>
#include <QRect>
#include <cstdio>
#include <string>

/// PictureDifference of two images over `area`, pixels printed as AARRGGBB
/// and positions counted from the area's top left.
inline std::string ImageDifference(const QImage& expected, const QImage& found, const QRect& area) {
    const auto at = [&area](const QImage& image) {
        return [&image, &area](int x, int y) {
            return static_cast<unsigned>(image.pixel(area.left() + x, area.top() + y));
        };
    };
    return PictureDifference(area.width(), area.height(), at(expected), at(found),
                             [](unsigned argb) {
                                 std::string text(9, '\0');
                                 std::snprintf(text.data(), text.size(), "%08x", argb);
                                 text.pop_back();
                                 return text;
                             });
}

/// Empty when the two images are equal (as QImage compares them); else
/// where their pixels first differ, or what else does.
inline std::string ImageDifference(const QImage& expected, const QImage& found) {
    if (expected == found) {
        return {};
    }
    if (expected.size() != found.size()) {
        return "the images' sizes differ";
    }
    const std::string pixels = ImageDifference(expected, found, expected.rect());
    return pixels.empty() ? "the images differ in format or stored bytes, not in pixels" : pixels;
}
