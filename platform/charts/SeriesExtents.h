#pragma once

#include <algorithm>

/// The smallest and largest finite x and y over some points, or none while
/// no point with both finite has been taken in.
struct SeriesExtents {
    bool Any = false;
    double MinX = 0; // data units
    double MaxX = 0;
    double MinY = 0;
    double MaxY = 0;

    /// Widens the extents to take in the point (x, y); both must be finite.
    void Take(double x, double y) {
        if (!Any) {
            *this = {true, x, x, y, y};
            return;
        }
        MinX = std::min(MinX, x);
        MaxX = std::max(MaxX, x);
        MinY = std::min(MinY, y);
        MaxY = std::max(MaxY, y);
    }
};
