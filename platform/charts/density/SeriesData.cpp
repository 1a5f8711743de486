/*
 * Turns the clip box's edges into x values and binary-searches the ascending x for the points
 * between them, while unordered points bypass the search and are all returned.
 */
#include "platform/charts/density/SeriesData.h"

#include <algorithm>

std::pair<std::size_t, std::size_t> VisibleIndexRange(const XView& x, double xMin, double xMax) {
    if (x.empty()) {
        return {0, 0};
    }
    // The first index in [from, x.size()) where `below` stops holding.
    const auto partition = [&x](std::size_t from, auto below) {
        std::size_t count = x.size() - from;
        while (count > 0) {
            const std::size_t half = count / 2;
            if (below(x[from + half])) {
                from += half + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        return from;
    };
    std::size_t first = partition(0, [xMin](double value) { return value < xMin; });
    // Searching on from first is enough, and points equal to xMax stay in: x = 1, 2, 3, 4, 5 with
    // both limits 3 gives 2 and 3, widened below to [1, 4).
    std::size_t last = partition(first, [xMax](double value) { return !(xMax < value); });
    // The test keeps the unsigned index from wrapping below 0.
    first = first > 0 ? first - 1 : 0;
    last = std::min(last + 1, x.size());
    return {first, last};
}

std::pair<std::size_t, std::size_t> PointsInBox(const SeriesData& data, const ChartTransform& view,
                                                const QRectF& box) {
    if (!data.Ordered) {
        return {0, data.X.size()};
    }
    // Whichever reaches farther left, axis range or box, sets the limit.
    const double left = std::min(view.XRange().Min, view.PixelToX(box.left()));
    const double right = std::max(view.XRange().Max, view.PixelToX(box.right()));
    return VisibleIndexRange(data.X, left, right);
}
