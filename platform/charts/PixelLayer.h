#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <cstddef>
#include <optional>

class QPainter;

/// A transparent image over part of a painter's device that opaque pixel
/// runs are written into directly and that is then drawn in one call.
/// Writing a tall run costs its pixels; filling it through the painter costs
/// a blended span per row, and the marker and line pictures of dense data
/// are tens of thousands of runs. Drawing the layer paints exactly what
/// filling each run in turn would, as every pixel written is opaque.
class PixelLayer {
public:
    /// A layer over `area` (logical pixels) of what `painter` paints, or
    /// nothing when writing pixels could differ from the painter's own
    /// fills: a transform other than a whole-pixel shift (device pixel
    /// ratio, scaling), opacity, a composition other than source-over, or a
    /// clip that is not a rectangle.
    static std::optional<PixelLayer> For(const QPainter& painter, const QRect& area);

    /// Writes `color` (opaque) into the pixels of `run` that lie in the layer.
    void Fill(const QRect& run, QRgb color);

    /// Draws what was written with `painter`, the painter it was made for.
    void DrawWith(QPainter& painter) const;

private:
    explicit PixelLayer(const QRect& area);

    QRect area_;
    QImage image_;
    QRgb* pixels_ = nullptr;    // the image's first pixel
    std::ptrdiff_t stride_ = 0; // pixels from one row to the next
};
