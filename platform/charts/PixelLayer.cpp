#include "platform/charts/PixelLayer.h"

#include "platform/charts/density/RowBits.h"
#include "platform/charts/density/VectorKernels.h"
#include "platform/rtl/PopCount.h"

#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace {

bool WholePixelShift(const QTransform& transform) {
    return transform.type() <= QTransform::TxTranslate &&
           transform.dx() == std::round(transform.dx()) &&
           transform.dy() == std::round(transform.dy());
}

// Turns 64 words of 64 bits about: bit j of word i goes to bit i of word j.
// Swapping ever smaller blocks across the diagonal costs 6 rounds of 32 steps
// where moving bit by bit would cost 4096.
void Transpose(std::array<std::uint64_t, 64>& words) {
    std::uint64_t mask = 0x00000000FFFFFFFFU;
    for (std::size_t half = 32; half != 0; half >>= 1U, mask ^= mask << half) {
        for (std::size_t k = 0; k < 64; k = ((k | half) + 1) & ~half) {
            const std::uint64_t swapped = ((words[k] >> half) ^ words[k | half]) & mask;
            words[k | half] ^= swapped;
            words[k] ^= swapped << half;
        }
    }
}

// Marks in a row of 64 pixels above which choosing every pixel costs less
// than filling each run.
constexpr std::size_t DenseRow = 12;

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
    PixelLayer layer(shown);
    // An image Qt could not find the memory for is null: then the painter
    // fills the runs itself.
    if (layer.pixels_ == nullptr) {
        return std::nullopt;
    }
    return layer;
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

void PixelLayer::FillPixels(std::span<const QPoint> pixels, QRgb color) {
    // The area's bounds taken once, and each pixel tested against them in
    // line: Fill's clipping of a rectangle costs more than the write.
    const int left = area_.left();
    const int top = area_.top();
    const auto width = static_cast<unsigned>(area_.width());
    const auto height = static_cast<unsigned>(area_.height());
    for (const QPoint& pixel : pixels) {
        // One unsigned comparison holds both sides of each bound.
        const auto column = static_cast<unsigned>(pixel.x() - left);
        const auto row = static_cast<unsigned>(pixel.y() - top);
        if (column < width && row < height) {
            pixels_[std::ptrdiff_t{row} * stride_ + column] = color;
        }
    }
}

void PixelLayer::MakeMarks() {
    if (marks_.empty()) {
        words_ = (static_cast<std::size_t>(area_.height()) + 63) / 64;
        marks_.assign(words_ * static_cast<std::size_t>(area_.width()), 0U);
    }
}

void PixelLayer::MarkBits(const QRect& box, const std::uint64_t* bits, std::size_t words) {
    MakeMarks();
    if (box.top() > area_.top()) {
        MarkBitsRunByRun(box, bits, words);
        return;
    }
    // The box starts at or above the layer: whole words at once, moved up
    // by the rows the box has above the layer. Rows it has below the layer
    // may land past the layer's last row in its last word, which
    // FillMarked never writes.
    const int left = std::max(box.left(), area_.left());
    const int right = std::min(box.right(), area_.right());
    if (left > right) {
        return;
    }
    const auto offset = static_cast<std::size_t>(area_.top() - box.top());
    for (int column = left; column <= right; ++column) {
        const std::uint64_t* const from =
            bits + static_cast<std::size_t>(column - box.left()) * words;
        std::uint64_t* const to =
            marks_.data() + static_cast<std::size_t>(column - area_.left()) * words_;
        for (std::size_t w = 0; w < words_; ++w) {
            to[w] |= ShiftedWord(from, words, offset, w);
        }
    }
    const int first = left - area_.left();
    const int last = right - area_.left();
    marksFrom_ = marked_ ? std::min(marksFrom_, first) : first;
    marksTo_ = marked_ ? std::max(marksTo_, last) : last;
    wordsFrom_ = 0;
    wordsTo_ = words_ - 1;
    marked_ = true;
}

void PixelLayer::MarkBitsRunByRun(const QRect& box, const std::uint64_t* bits, std::size_t words) {
    for (int column = 0; column < box.width(); ++column) {
        const std::uint64_t* const own = bits + static_cast<std::size_t>(column) * words;
        const auto rows = static_cast<std::size_t>(box.height());
        for (std::size_t row = NextRow(own, words, 0, true); row < rows;) {
            const std::size_t end = std::min(NextRow(own, words, row, false), rows);
            Mark(QRect(box.left() + column, box.top() + static_cast<int>(row), 1,
                       static_cast<int>(end - row)));
            row = NextRow(own, words, end, true);
        }
    }
}

void PixelLayer::Mark(const QRect& run) {
    const int left = std::max(run.left(), area_.left()) - area_.left();
    const int right = std::min(run.right(), area_.right()) - area_.left();
    const int top = std::max(run.top(), area_.top()) - area_.top();
    const int bottom = std::min(run.bottom(), area_.bottom()) - area_.top();
    if (left > right || top > bottom) {
        return;
    }
    MakeMarks();
    const auto from = static_cast<std::size_t>(top);
    const auto to = static_cast<std::size_t>(bottom);
    for (int column = left; column <= right; ++column) {
        SetRows(marks_.data() + static_cast<std::size_t>(column) * words_, from, to - from + 1);
    }
    if (!marked_) {
        marksFrom_ = left;
        marksTo_ = right;
        wordsFrom_ = from / 64;
        wordsTo_ = to / 64;
        marked_ = true;
        return;
    }
    marksFrom_ = std::min(marksFrom_, left);
    marksTo_ = std::max(marksTo_, right);
    wordsFrom_ = std::min(wordsFrom_, from / 64);
    wordsTo_ = std::max(wordsTo_, to / 64);
}

void PixelLayer::FillMarked(QRgb color) {
    if (!marked_) {
        return;
    }
    const int firstBlock = marksFrom_ / 64;
    const int lastBlock = marksTo_ / 64;
    const auto blocks = static_cast<std::size_t>(lastBlock - firstBlock) + 1;
    rowBlocks_.resize(blocks);
    // Each band of 64 rows is turned about block by block first, so that a
    // word holds 64 columns of one row, and then written row after row
    // across the band: the image is then walked in its own order, as the
    // processor fetches it ahead, not 64 rows down one block at a time.
    for (std::size_t word = wordsFrom_; word <= wordsTo_; ++word) {
        bool any = false;
        for (std::size_t b = 0; b < blocks; ++b) {
            any = TurnBlock(static_cast<int>(b) + firstBlock, word, rowBlocks_[b]) || any;
        }
        if (!any) {
            continue;
        }
        const std::size_t rows = std::min<std::size_t>(64, Height() - word * 64);
        for (std::size_t j = 0; j < rows; ++j) {
            QRgb* const line = pixels_ + static_cast<std::ptrdiff_t>(word * 64 + j) * stride_;
            for (std::size_t b = 0; b < blocks; ++b) {
                const int first = (static_cast<int>(b) + firstBlock) * 64;
                FillRow(line + first, rowBlocks_[b][j], std::min(64, area_.width() - first) == 64,
                        color);
            }
        }
    }
    for (int column = marksFrom_; column <= marksTo_; ++column) {
        std::fill_n(marks_.begin() +
                        static_cast<std::ptrdiff_t>(column) * static_cast<std::ptrdiff_t>(words_) +
                        static_cast<std::ptrdiff_t>(wordsFrom_),
                    wordsTo_ - wordsFrom_ + 1, 0U);
    }
    marked_ = false;
}

bool PixelLayer::TurnBlock(int block, std::size_t word, std::array<std::uint64_t, 64>& out) const {
    const int first = block * 64;
    const int columns = std::min(64, area_.width() - first);
    std::uint64_t any = 0;
    for (int i = 0; i < 64; ++i) {
        out[static_cast<std::size_t>(i)] =
            i < columns ? marks_[static_cast<std::size_t>(first + i) * words_ + word] : 0U;
        any |= out[static_cast<std::size_t>(i)];
    }
    if (any != 0) {
        Transpose(out);
    }
    return any != 0;
}

void PixelLayer::FillRow(QRgb* line, std::uint64_t bits, bool whole, QRgb color) {
    if (PopCount(bits) > DenseRow && whole) {
        // Many short runs, as markers scattered over every column make:
        // each pixel is chosen without a branch, in vector code, rather
        // than a fill for each run.
        if (vector_code::WideVectors()) {
            vector_kernels::WideChooseWords(line, bits, color);
        } else {
            vector_kernels::ScalarChooseWords(line, bits, color);
        }
        return;
    }
    while (bits != 0) {
        const int start = std::countr_zero(bits);
        const int length = std::countr_one(bits >> static_cast<unsigned>(start));
        std::fill_n(line + start, length, color);
        // Adding the lowest bit carries through its run and clears it.
        bits &= bits + (bits & (~bits + 1));
    }
}

void PixelLayer::DrawWith(QPainter& painter) const {
    painter.drawImage(area_.topLeft(), image_);
}
