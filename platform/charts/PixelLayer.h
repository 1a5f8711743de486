#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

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
    /// clip that is not a rectangle; nothing too without memory for it.
    static std::optional<PixelLayer> For(const QPainter& painter, const QRect& area);

    /// Writes `color` (opaque) into the pixels of `run` that lie in the layer.
    void Fill(const QRect& run, QRgb color);

    /// Writes `color` (opaque) into each of `pixels` that lies in the layer,
    /// as Fill of each one-pixel square would.
    void FillPixels(std::span<const QPoint> pixels, QRgb color);

    /// Marks the pixels of `run` that lie in the layer, to be written by the
    /// next FillMarked.
    void Mark(const QRect& run);
    /// Marks the pixels of `box` whose bits are set in `bits`, as Mark does
    /// for their runs: `words` words for each column of the box from its
    /// left, bit r for the box's row top() + r, no bit set beyond its rows.
    void MarkBits(const QRect& box, const std::uint64_t* bits, std::size_t words);
    /// The plain MarkBits, run by run, for any box; MarkBits takes whole
    /// words where the box starts at or above the layer's top.
    void MarkBitsRunByRun(const QRect& box, const std::uint64_t* bits, std::size_t words);
    /// Writes `color` (opaque) into every pixel marked since the last call,
    /// and forgets the marks. The pixels are written row by row, whatever
    /// the runs were: tall runs one pixel column wide, written down their
    /// columns, would wait on memory at every row.
    void FillMarked(QRgb color);

    /// Draws what was written with `painter`, the painter it was made for.
    void DrawWith(QPainter& painter) const;

private:
    explicit PixelLayer(const QRect& area);
    // Makes the marks at the first mark.
    void MakeMarks();
    std::size_t Height() const { return static_cast<std::size_t>(area_.height()); }
    // The marks of the 64 columns of `block` (from the area's left) in their
    // rows of `word`, turned about into `out`: word j for row 64 * word + j,
    // bit i for the block's column i, all clear when none is set; whether
    // any is.
    bool TurnBlock(int block, std::size_t word, std::array<std::uint64_t, 64>& out) const;
    // Writes `color` into the pixels of `line` (64 of them, all in the
    // layer when `whole`) whose bits are set.
    static void FillRow(QRgb* line, std::uint64_t bits, bool whole, QRgb color);

    QRect area_;
    QImage image_;
    QRgb* pixels_ = nullptr;    // the image's first pixel
    std::ptrdiff_t stride_ = 0; // pixels from one row to the next
    // One bit per pixel of the area, column after column, words_ 64-bit
    // words to a column, bit r of a column's words for row r; made at the
    // first mark.
    std::vector<std::uint64_t> marks_;
    std::size_t words_ = 0;
    // Whether any pixel is marked, and then the columns and the words of
    // rows that hold the marks, from the area's left and top.
    bool marked_ = false;
    int marksFrom_ = 0;
    int marksTo_ = 0;
    std::size_t wordsFrom_ = 0;
    std::size_t wordsTo_ = 0;
    // FillMarked's band of marks turned about, a block of 64 columns each.
    std::vector<std::array<std::uint64_t, 64>> rowBlocks_;
};
