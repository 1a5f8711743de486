#include "platform/charts/PixelLayer.h"

#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {

bool WholePixelShift(const QTransform& transform) {
    return transform.type() <= QTransform::TxTranslate &&
           transform.dx() == std::round(transform.dx()) &&
           transform.dy() == std::round(transform.dy());
}

} // namespace

std::optional<PixelLayer> PixelLayer::For(const QPainter& painter, const QRect& area) {
    if (!WholePixelShift(painter.deviceTransform()) || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        return std::nullopt;
    }
    QRect shown = area;
    if (painter.hasClipping()) {
        const QRegion clip = painter.clipRegion();
        if (clip.rectCount() > 1) {
            return std::nullopt;
        }
        shown &= clip.boundingRect();
    }
    if (shown.isEmpty()) {
        return std::nullopt;
    }
    return PixelLayer(shown);
}

PixelLayer::PixelLayer(const QRect& area)
    : area_(area), image_(area.size(), QImage::Format_ARGB32_Premultiplied) {
    image_.fill(Qt::transparent);
    // Taken once: every call through the image checks for sharing.
    pixels_ = reinterpret_cast<QRgb*>(image_.bits());
    stride_ = image_.bytesPerLine() / static_cast<std::ptrdiff_t>(sizeof(QRgb));
}

void PixelLayer::Fill(const QRect& run, QRgb color) {
    // Clipped here rather than by QRect's operator&, a call into the library
    // for each of the many runs of a dense picture.
    const int left = std::max(run.left(), area_.left());
    const int right = std::min(run.right(), area_.right());
    const int top = std::max(run.top(), area_.top());
    const int bottom = std::min(run.bottom(), area_.bottom());
    if (left > right || top > bottom) {
        return;
    }
    const std::ptrdiff_t width = right - left + 1;
    QRgb* line = pixels_ + std::ptrdiff_t{top - area_.top()} * stride_ + (left - area_.left());
    for (int rows = bottom - top + 1; rows > 0; --rows, line += stride_) {
        if (width == 1) {
            *line = color;
        } else {
            std::fill(line, line + width, color);
        }
    }
}

void PixelLayer::DrawWith(QPainter& painter) const {
    painter.drawImage(area_.topLeft(), image_);
}
