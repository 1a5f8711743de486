#include "platform/charts/PixelLayer.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <array>
#include <gtest/gtest.h>
#include <vector>

// The layer is only worth having if drawing it paints the very pixels that
// filling its runs through the painter would, and only safe if it refuses
// every painter state where it could not.

namespace {

struct Run {
    QRect pixels;
    QRgb color;
};

constexpr std::array<Run, 4> Runs = {{
    {QRect(3, 2, 1, 40), qRgb(24, 36, 254)},   // a tall one-pixel column
    {QRect(3, 10, 1, 5), qRgb(0, 0, 0)},       // over it, later
    {QRect(-4, 30, 12, 3), qRgb(41, 214, 71)}, // reaching out of the layer
    {QRect(20, 44, 2, 2), qRgb(250, 0, 0)},
}};

QImage Painted(bool layered, const QPoint& shift, const QRect& clip) {
    QImage image(40, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(215, 255, 247));
    QPainter painter(&image);
    painter.translate(shift);
    painter.setClipRect(clip);
    const QRect area(0, 0, 30, 46);
    if (layered) {
        auto layer = PixelLayer::For(painter, area);
        EXPECT_TRUE(layer.has_value());
        if (layer) {
            for (const Run& run : Runs) {
                layer->Fill(run.pixels, run.color);
            }
            layer->DrawWith(painter);
        }
    } else {
        painter.setClipRect(area, Qt::IntersectClip);
        for (const Run& run : Runs) {
            painter.fillRect(run.pixels, QColor::fromRgb(run.color));
        }
    }
    return image;
}

TEST(PixelLayer, PaintsWhatFillingEachRunPaints) {
    const struct {
        const char* name;
        QPoint shift;
        QRect clip;
    } cases[] = {
        {"Plain", {0, 0}, QRect(0, 0, 40, 50)},
        {"ShiftedAndClipped", {5, 3}, QRect(1, 4, 18, 30)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Painted(true, row.shift, row.clip), Painted(false, row.shift, row.clip));
    }
}

TEST(PixelLayer, RefusedWherePixelsCouldDifferFromThePaintersFills) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    const QRect area(0, 0, 20, 20);
    const struct {
        const char* name;
        void (*set)(QPainter&);
    } cases[] = {
        {"Scaled",
         [](QPainter& p) {
             p.scale(2, 2);
         }},
        {"HalfPixelShift",
         [](QPainter& p) {
             p.translate(0.5, 0);
         }},
        {"Rotated",
         [](QPainter& p) {
             p.rotate(10);
         }},
        {"Translucent",
         [](QPainter& p) {
             p.setOpacity(0.5);
         }},
        {"OtherComposition",
         [](QPainter& p) {
             p.setCompositionMode(QPainter::CompositionMode_Xor);
         }},
        {"ClipOfTwoRectangles",
         [](QPainter& p) {
             p.setClipRegion(QRegion(0, 0, 5, 5) + QRegion(10, 10, 5, 5));
         }},
        {"ClipOutsideTheArea",
         [](QPainter& p) {
             p.setClipRect(QRect(25, 25, 5, 5));
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QPainter painter(&image);
        row.set(painter);
        EXPECT_FALSE(PixelLayer::For(painter, area).has_value());
    }
}

} // namespace
