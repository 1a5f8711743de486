#include "platform/charts/PixelLayer.h"

#include "tests/support/ImageDifference.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <array>
#include <cstddef>
#include <cstdint>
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

// Runs in batches of one colour, so that each batch can also be marked and
// written at once; they cross the 64-pixel blocks of marks both ways.
constexpr std::array<Run, 8> Runs = {{
    {QRect(3, 2, 1, 130), qRgb(24, 36, 254)},  // a tall one-pixel column
    {QRect(63, 60, 3, 70), qRgb(24, 36, 254)}, // across a block's edges
    {QRect(129, 0, 1, 1), qRgb(24, 36, 254)},  // the area's last column
    {QRect(3, 10, 1, 5), qRgb(0, 0, 0)},       // over the first, later
    {QRect(-4, 30, 140, 3), qRgb(0, 0, 0)},    // reaching out of the area
    {QRect(60, 62, 8, 8), qRgb(0, 0, 0)},      // over the second
    {QRect(20, 125, 2, 40), qRgb(250, 0, 0)},  // reaching below the area
    {QRect(90, 64, 1, 64), qRgb(250, 0, 0)},   // one whole block of rows
}};

enum class Writing { ThroughThePainter, EachRun, MarkedBatches, MarkedBits };

// A batch's pixels inside `box` as MarkBits takes them: `words` words a
// column, bit r for the box's row top() + r.
std::vector<std::uint64_t> BitsOf(const std::vector<QRect>& runs, const QRect& box,
                                  std::size_t words) {
    std::vector<std::uint64_t> bits(words * static_cast<std::size_t>(box.width()), 0U);
    for (const QRect& run : runs) {
        const QRect inside = run & box;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            for (int y = inside.top(); y <= inside.bottom(); ++y) {
                const auto row = static_cast<std::size_t>(y - box.top());
                bits[static_cast<std::size_t>(x - box.left()) * words + row / 64] |=
                    std::uint64_t{1} << (row % 64);
            }
        }
    }
    return bits;
}

QImage Painted(Writing writing, const QPoint& shift, const QRect& clip) {
    QImage image(160, 150, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(215, 255, 247));
    QPainter painter(&image);
    painter.translate(shift);
    painter.setClipRect(clip);
    const QRect area(0, 0, 130, 133);
    if (writing == Writing::ThroughThePainter) {
        painter.setClipRect(area, Qt::IntersectClip);
        for (const Run& run : Runs) {
            painter.fillRect(run.pixels, QColor::fromRgb(run.color));
        }
        return image;
    }
    auto layer = PixelLayer::For(painter, area);
    EXPECT_TRUE(layer.has_value());
    if (!layer) {
        return image;
    }
    std::vector<QRect> batch;
    for (std::size_t i = 0; i < Runs.size(); ++i) {
        if (writing == Writing::EachRun) {
            layer->Fill(Runs[i].pixels, Runs[i].color);
            continue;
        }
        batch.push_back(Runs[i].pixels);
        if (writing == Writing::MarkedBatches) {
            layer->Mark(Runs[i].pixels);
        }
        if (i + 1 == Runs.size() || Runs[i + 1].color != Runs[i].color) {
            if (writing == Writing::MarkedBits) {
                // The box of the area, as a marker cover's box of the same
                // view is; one word more than its rows need.
                const std::size_t words = static_cast<std::size_t>(area.height()) / 64 + 1;
                layer->MarkBits(area, BitsOf(batch, area, words).data(), words);
            }
            layer->FillMarked(Runs[i].color);
            batch.clear();
        }
    }
    layer->DrawWith(painter);
    return image;
}

TEST(PixelLayer, PaintsWhatFillingEachRunPaints) {
    const struct {
        const char* name;
        QPoint shift;
        QRect clip;
    } cases[] = {
        {"Plain", {0, 0}, QRect(0, 0, 160, 150)},
        {"ShiftedAndClipped", {5, 3}, QRect(1, 4, 100, 90)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QImage painted = Painted(Writing::ThroughThePainter, row.shift, row.clip);
        EXPECT_EQ(ImageDifference(painted, Painted(Writing::EachRun, row.shift, row.clip)), "");
        EXPECT_EQ(ImageDifference(painted, Painted(Writing::MarkedBatches, row.shift, row.clip)),
                  "");
        // Clipped, the layer's rows are not the box's, and the bits go in
        // run by run; else word by word.
        EXPECT_EQ(ImageDifference(painted, Painted(Writing::MarkedBits, row.shift, row.clip)), "");
    }
}

// The runs of the first batch, given as the bits of `box`, in a layer over
// `area`: the pixels of the runs inside both.
QImage MarkedAsBitsOf(const QRect& box, const QRect& area, bool throughThePainter) {
    QImage image(160, 250, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(215, 255, 247));
    QPainter painter(&image);
    const QRgb color = Runs.front().color;
    std::vector<QRect> runs;
    for (const Run& run : Runs) {
        if (run.color == color) {
            runs.push_back(run.pixels.translated(0, 50));
        }
    }
    if (throughThePainter) {
        painter.setClipRect(area & box);
        for (const QRect& run : runs) {
            painter.fillRect(run, QColor::fromRgb(color));
        }
        return image;
    }
    auto layer = PixelLayer::For(painter, area);
    EXPECT_TRUE(layer.has_value());
    if (layer) {
        const std::size_t words = static_cast<std::size_t>(box.height()) / 64 + 1;
        layer->MarkBits(box, BitsOf(runs, box, words).data(), words);
        layer->FillMarked(color);
        layer->DrawWith(painter);
    }
    return image;
}

// A box that starts at or above the layer's top is taken a word at a time,
// moved by the rows it has above the layer; one starting below, run by run. Each side of that, and
// moves across a word's edge, against filling the runs clipped to both.
TEST(PixelLayer, MarkedBitsOfABoxAboveAndBelowTheLayer) {
    const QRect area(0, 50, 130, 133);
    const struct {
        const char* name;
        QRect box;
    } cases[] = {
        {"TheLayersRows", area},
        {"OneRowMoreAbove", area.adjusted(0, -1, 0, 0)},
        {"AChartsMargin", area.adjusted(-16, -16, 16, 16)},
        {"AWordAbove", area.adjusted(0, -64, 0, 0)},
        {"MoreThanAWordAboveAndBelow", area.adjusted(3, -70, -3, 60)},
        {"OneRowFewerAbove", area.adjusted(0, 1, 0, 0)},
        {"OneRowFewerBelow", area.adjusted(0, 0, 0, -1)},
        {"AboveAndEndingAWordShort", area.adjusted(2, -10, 0, -70)},
        {"NarrowerAndShorter", area.adjusted(5, 20, -40, -30)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ImageDifference(MarkedAsBitsOf(row.box, area, true),
                                  MarkedAsBitsOf(row.box, area, false)),
                  "");
    }
}

// Single pixels, on each side of every edge of a layer that does not start
// at the image's corner, and far outside it.
TEST(PixelLayer, FilledPixelsAreThoseInsideTheLayer) {
    const QRect area(10, 20, 70, 65);
    const QRgb color = qRgb(250, 0, 0);
    const std::vector<QPoint> pixels = {{10, 20}, {9, 20},  {10, 19},   {79, 84},     {80, 84},
                                        {79, 85}, {45, 19}, {45, 20},   {45, 84},     {45, 85},
                                        {9, 50},  {10, 50}, {79, 50},   {80, 50},     {30, 40},
                                        {30, 40}, {-5, -5}, {5000, 40}, {40, -70000}, {-70000, 40}};
    const auto painted = [&](bool layered) {
        QImage image(100, 110, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgb(215, 255, 247));
        QPainter painter(&image);
        if (!layered) {
            painter.setClipRect(area);
            for (const QPoint& pixel : pixels) {
                painter.fillRect(QRect(pixel, QSize(1, 1)), QColor::fromRgb(color));
            }
            return image;
        }
        auto layer = PixelLayer::For(painter, area);
        EXPECT_TRUE(layer.has_value());
        if (layer) {
            layer->FillPixels(pixels, color);
            layer->DrawWith(painter);
        }
        return image;
    };
    EXPECT_EQ(ImageDifference(painted(false), painted(true)), "");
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
