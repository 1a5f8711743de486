#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <vector>

// What a test needs to see in a rendered chart: how many pixels carry one
// exact colour, and where the separate patches of that colour lie.
class ChartPicture {
public:
    explicit ChartPicture(QImage image);

    /// Pixels of exactly `colour`.
    int Count(QColor colour) const;

    /// The bounding boxes of the 8-connected patches of exactly `colour`,
    /// left to right by their left edge.
    std::vector<QRect> Patches(QColor colour) const;

    const QImage& Image() const { return image_; }

private:
    QImage image_;
};
