/*
 * Searches an image for pixels of exactly one colour, either counting them or grouping them into
 * connected patches. The constructor first brings the image to a single opaque format, and both
 * searches rely on that when they compare whole pixel values.
 */
#include "ChartPicture.h"

#include <algorithm>
#include <utility>

// In this format pixel() gives alpha 255, as QColor::rgb() does, so alpha cannot spoil a match.
ChartPicture::ChartPicture(QImage image)
    : image_(std::move(image).convertToFormat(QImage::Format_RGB32)) {}

int ChartPicture::Count(QColor colour) const {
    const QRgb wanted = colour.rgb();
    int count = 0;
    for (int y = 0; y < image_.height(); ++y) {
        for (int x = 0; x < image_.width(); ++x) {
            count += image_.pixel(x, y) == wanted ? 1 : 0;
        }
    }
    return count;
}

// Flood fills from each unseen match in row order, with an explicit stack instead of recursion.
std::vector<QRect> ChartPicture::Patches(QColor colour) const {
    const QRgb wanted = colour.rgb();
    const int width = image_.width();
    const int height = image_.height();
    std::vector<bool> seen(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const auto index = [width](int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x);
    };
    std::vector<QRect> patches;
    std::vector<QPoint> pending;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (seen[index(x, y)] || image_.pixel(x, y) != wanted) {
                continue;
            }
            QRect box(x, y, 1, 1);
            seen[index(x, y)] = true;
            pending.push_back({x, y});
            while (!pending.empty()) {
                const QPoint at = pending.back();
                pending.pop_back();
                box = box.united(QRect(at, at));
                // Diagonal neighbours join too: pixels (2, 1) and (3, 2) alone give one 2 x 2 box
                // at (2, 1).
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = at.x() + dx;
                        const int ny = at.y() + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height ||
                            seen[index(nx, ny)] || image_.pixel(nx, ny) != wanted) {
                            continue;
                        }
                        // Marked when pushed, not when popped, so that no pixel is stacked twice.
                        seen[index(nx, ny)] = true;
                        pending.push_back({nx, ny});
                    }
                }
            }
            patches.push_back(box);
        }
    }
    // Left to right; patches with equal left edges come in no set order.
    std::sort(patches.begin(), patches.end(),
              [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    return patches;
}
