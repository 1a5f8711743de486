#include "platform/charts/density/MarkerCover.h"

#include "platform/charts/density/MarkerRule.h"
#include "platform/charts/density/RowBits.h"
#include "platform/charts/density/SummaryPyramid.h"
#include "platform/charts/math/ChartTransform.h"
#include "tests/support/PictureDifference.h"

#include <QRectF>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

enum class Paint : std::uint8_t { None, Outline, Fill };

// The plot: 40 x 80 pixels, so that dense columns hold hundreds of points
// and a column's rows take two 64-bit words.
constexpr QRectF Plot(20, 10, 40, 80);

// The plot's pixels, each as the markers leave it.
struct Picture {
    static constexpr int Width = static_cast<int>(Plot.width());
    static constexpr int Height = static_cast<int>(Plot.height());
    std::vector<Paint> Pixels =
        std::vector<Paint>(static_cast<std::size_t>(Width) * Height, Paint::None);

    void Put(int column, int row, Paint paint) {
        column -= static_cast<int>(Plot.left());
        row -= static_cast<int>(Plot.top());
        if (column >= 0 && column < Width && row >= 0 && row < Height) {
            Pixels[static_cast<std::size_t>(row) * Width + static_cast<std::size_t>(column)] =
                paint;
        }
    }
};

// What drawing a 3 x 3 marker at every point's pixel, in point order, leaves
// on the plot's pixels: an outline ring around a filled centre each.
std::vector<Paint> EveryMarker(const std::vector<std::int32_t>& y, const ChartTransform& view) {
    Picture picture;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const auto column = static_cast<int>(std::floor(view.XToPixel(static_cast<double>(i))));
        const auto row = static_cast<int>(std::floor(view.YToPixel(y[i])));
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                picture.Put(column + dx, row + dy, Paint::Outline);
            }
        }
        picture.Put(column, row, Paint::Fill);
    }
    return picture.Pixels;
}

// The same pixels as the cover tells them.
std::vector<Paint> Covered(const MarkerCover& cover) {
    Picture picture;
    cover.ForEachCoveredRun([&](const QRect& run) {
        for (int row = run.top(); row <= run.bottom(); ++row) {
            picture.Put(run.left(), row, Paint::Outline);
        }
    });
    for (const QPoint& centre : cover.KeptCentres()) {
        picture.Put(centre.x(), centre.y(), Paint::Fill);
    }
    return picture.Pixels;
}

char Glyph(Paint paint) {
    return paint == Paint::None ? '.' : paint == Paint::Outline ? 'o' : '#';
}

std::string Difference(const std::vector<Paint>& expected, const std::vector<Paint>& found) {
    const auto at = [](const std::vector<Paint>& pixels) {
        return [&pixels](int x, int y) {
            return pixels[static_cast<std::size_t>(y) * Picture::Width +
                          static_cast<std::size_t>(x)];
        };
    };
    return PictureDifference(Picture::Width, Picture::Height, at(expected), at(found), Glyph);
}

struct Shape {
    const char* name;
    std::size_t count;
    int spread;       // largest step from one point to the next, in y units
    int spikeEvery;   // a spike to an end of the range every so many points, or 0
    double shown = 1; // the part of the values' range the view shows, about its middle
    // Odd columns keep to the upper half of the range, so that they leave
    // the centres of the lower half to the columns before them.
    bool halvedOddColumns = false;
    // Values are kept out of a band this many rows tall about the view's
    // middle, so that a row there holds no marker.
    int holeRows = 0;
};

std::vector<std::int32_t> Values(const Shape& shape) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> step(-shape.spread, shape.spread);
    std::vector<std::int32_t> y;
    std::int64_t at = 0;
    for (std::size_t i = 0; i < shape.count; ++i) {
        at = std::clamp<std::int64_t>(at + step(random), -2'000'000'000, 2'000'000'000);
        const bool spike =
            shape.spikeEvery > 0 && i % static_cast<std::size_t>(shape.spikeEvery) == 0;
        const bool halved = shape.halvedOddColumns && i * 40 / shape.count % 2 == 1;
        const auto halfHole =
            static_cast<std::int64_t>(4e9 * shape.shown / Plot.height() * shape.holeRows / 2);
        if (std::abs(at) < halfHole) {
            at += at < 0 ? -halfHole : halfHole;
        }
        y.push_back(spike    ? (i % 2 == 0 ? 2'000'000'000 : -2'000'000'000)
                    : halved ? static_cast<std::int32_t>(std::abs(at))
                             : static_cast<std::int32_t>(at));
    }
    return y;
}

// The cover, walking the summaries and stopping wherever later markers
// already reach every row, paints exactly what every marker does: dense
// noise (where most of a column is never looked at), spikes, a slow walk
// (steady columns), and sparse points, each with and without summaries.
TEST(MarkerCover, PaintsWhatEveryMarkerPaints) {
    const Shape shapes[] = {
        {"noise", 40'000, 2'000'000'000, 0},
        {"spikes", 40'000, 1'000'000, 97},
        {"walk", 40'000, 3'000'000, 0},
        {"sparse", 25, 400'000'000, 0},
        {"noiseFewPerColumn", 300, 2'000'000'000, 0},
        // Points above and below the clip box and in its margin rows, which
        // reach nothing inside it.
        {"noiseBeyondTheBox", 40'000, 2'000'000'000, 0, 0.4},
        {"walkBeyondTheBox", 40'000, 3'000'000, 0, 0.3},
        // Columns of many whole nodes, whose rows their occupancy tells.
        {"denseNoise", 400'000, 2'000'000'000, 0},
        {"denseNoiseHalvedOddColumns", 400'000, 2'000'000'000, 0, 1, true},
        {"denseNoiseBeyondTheBox", 400'000, 2'000'000'000, 0, 0.5},
        // Rows about two parts tall, so that the parts tell most rows, and
        // the points the rest.
        {"noiseRowsTwoPartsTall", 100'000, 2'000'000'000, 0, 0.3},
        {"noiseRowsTwoPartsTallHalvedOddColumns", 100'000, 2'000'000'000, 0, 0.3, true},
        {"noiseRowsTwoPartsTallAroundAHole", 100'000, 2'000'000'000, 0, 0.3, false, 4},
    };
    for (const Shape& shape : shapes) {
        const std::vector<std::int32_t> y = Values(shape);
        double lo = y.front();
        double hi = y.front();
        for (const std::int32_t value : y) {
            lo = std::min<double>(lo, value);
            hi = std::max<double>(hi, value);
        }
        const double middle = (lo + hi) / 2;
        const double half = (hi - lo) / 2 * shape.shown;
        const ChartTransform view(Plot, {0, static_cast<double>(shape.count - 1)},
                                  {middle - half, middle + half});
        SummaryPyramid pyramid;
        pyramid.Build(YView(y));
        const std::vector<Paint> expected = EveryMarker(y, view);
        for (const SummaryPyramid* summary : {&pyramid, static_cast<SummaryPyramid*>(nullptr)}) {
            SCOPED_TRACE(std::string(shape.name) + (summary != nullptr ? " summaries" : " scan"));
            const SeriesData data{XView::Implicit(y.size()), YView(y), {}, 0, summary};
            EXPECT_EQ(Difference(expected, Covered(MarkerCover(data, view))), "");
        }
    }
}

// Blocks whose points lie in two or three rows are marked from their
// extremes; which centre stays then depends on the order of the rows' last
// points. Each column holds 4096 points, eight whole blocks of the size that
// knows its inner values, and the next column's rows lie elsewhere, so every
// centre the blocks leave shows.
TEST(MarkerCover, TellsWhichCentreStaysInBlocksOfFewRows) {
    constexpr std::size_t PerColumn = 4096;
    constexpr std::size_t Block = PerColumn / 8;
    static_assert(Block == SummaryPyramid::Span(SummaryPyramid::InnerLevel));
    // Rows of each block, as runs of (row, points); a block's last run
    // takes its remaining points.
    const std::vector<std::vector<std::pair<int, std::size_t>>> blocks = {
        {{40, 0}},                          // far from the rest
        {{3, 100}, {4, 100}, {2, 0}},       // last at 2; 4 after 3: 4 keeps its centre
        {{4, 100}, {3, 100}, {2, 0}},       // 3 after 4: 3 is covered by 2's marker
        {{6, 1}, {5, 200}, {7, 1}, {6, 0}}, // extremes either side of one inner row
        {{9, 1}, {12, 200}, {15, 1}, {12, 300}, {20, 0}}, // rows apart
        {{23, 200}, {22, 0}},                             // two rows side by side, last the lower
        {{25, 200}, {26, 0}},                             // and the higher
        {{40, 0}},
    };
    std::vector<std::int32_t> y;
    for (int column = 0; column < 40; ++column) {
        const int shift = column % 2 == 0 ? 0 : 40;
        for (const auto& block : blocks) {
            std::size_t left = Block;
            for (const auto& [row, points] : block) {
                const std::size_t count = points == 0 ? left : points;
                y.insert(y.end(), count, row + shift);
                left -= count;
            }
        }
    }
    // One value unit a row, one column every PerColumn points.
    const ChartTransform view(Plot, {0, static_cast<double>(40 * PerColumn)}, {0, 80});
    SummaryPyramid pyramid;
    pyramid.Build(YView(y));
    const SeriesData data{XView::Implicit(y.size()), YView(y), {}, 0, &pyramid};
    const std::vector<Paint> expected = EveryMarker(y, view);
    EXPECT_EQ(Difference(expected, Covered(MarkerCover(data, view))), "");
}

// Small pictures drawn as text. In `Points`, the letters a, b, c, ... are
// the points in that order at their pixels, left to right; in `Picture`,
// 'o' is a pixel in the outline colour, '#' a centre that keeps its fill.
struct Grid {
    const char* Name;
    std::vector<std::string> Points;
    std::vector<std::string> Picture;
};

std::vector<Grid> Grids() {
    return {
        {"aLaterSquareCoversAnEarlierCentre",
         {"......", ".a....", ".b....", "......", "......"},
         {"ooo...", "ooo...", "o#o...", "ooo...", "......"}},
        {"centresTwoRowsApartBothStay",
         {"......", ".a....", "......", ".b....", "......"},
         {"ooo...", "o#o...", "ooo...", "o#o...", "ooo..."}},
        {"theNextColumnReachesACentreAndTheOneAfterDoesNot",
         {"......", ".a..c.", "..b...", "......", "......"},
         {"oooooo", "oooo#o", "oo#ooo", ".ooo..", "......"}},
        {"aCornerCentreStaysAndTheNextColumnCoversOne",
         {"a.....", "......", "..c...", ".b....", "......"},
         {"#o....", "oooo..", "oo#o..", "oooo..", "ooo..."}},
    };
}

struct GridPoints {
    std::vector<double> X;
    std::vector<std::int32_t> Y;
};

// One unit a pixel: x at the middle of its column, y of its row.
GridPoints PointsOf(const Grid& grid) {
    std::vector<std::pair<char, QPoint>> letters;
    for (std::size_t row = 0; row < grid.Points.size(); ++row) {
        for (std::size_t column = 0; column < grid.Points[row].size(); ++column) {
            if (const char letter = grid.Points[row][column]; letter != '.') {
                letters.emplace_back(letter,
                                     QPoint(static_cast<int>(column), static_cast<int>(row)));
            }
        }
    }
    std::sort(letters.begin(), letters.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    GridPoints points;
    const auto height = static_cast<int>(grid.Points.size());
    for (const auto& [letter, pixel] : letters) {
        points.X.push_back(pixel.x() + 0.5);
        points.Y.push_back(height - 1 - pixel.y());
    }
    return points;
}

// The grid's pixels, '.' where nothing is painted.
struct Text {
    std::vector<std::string> Rows;
    void Put(int column, int row, char paint) {
        if (row >= 0 && row < static_cast<int>(Rows.size()) && column >= 0 &&
            column < static_cast<int>(Rows[0].size())) {
            Rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = paint;
        }
    }
};

// What the plain rule paints, column by column.
std::vector<std::string> PlainPicture(const Grid& grid) {
    const auto width = static_cast<int>(grid.Points[0].size());
    const auto height = static_cast<int>(grid.Points.size());
    std::vector<std::vector<std::int64_t>> columns(static_cast<std::size_t>(width));
    const GridPoints points = PointsOf(grid);
    for (std::size_t i = 0; i < points.X.size(); ++i) {
        columns[static_cast<std::size_t>(points.X[i])].push_back(height - 1 - points.Y[i]);
    }
    Text text{
        std::vector<std::string>(grid.Points.size(), std::string(grid.Points[0].size(), '.'))};
    const auto rows = static_cast<std::size_t>(height);
    for (int column = 0; column < width; ++column) {
        const ColumnMarks marks = PlainColumnMarks(columns[static_cast<std::size_t>(column)], rows);
        for (int row = 0; row < height; ++row) {
            if (AllRows(marks.Near.data(), static_cast<std::size_t>(row), 1)) {
                for (int side = -1; side <= 1; ++side) {
                    text.Put(column + side, row, 'o');
                }
            }
        }
    }
    for (int column = 0; column < width; ++column) {
        const ColumnMarks marks = PlainColumnMarks(columns[static_cast<std::size_t>(column)], rows);
        const std::vector<std::uint64_t> none(marks.Near.size(), 0);
        const std::vector<std::uint64_t>& next =
            column + 1 < width
                ? PlainColumnMarks(columns[static_cast<std::size_t>(column) + 1], rows).Near
                : none;
        for (const std::uint32_t row : KeptBesideNext(marks.Kept, next)) {
            text.Put(column, static_cast<int>(row), '#');
        }
    }
    return text.Rows;
}

std::vector<std::string> CoveredText(const Grid& grid, const SummaryPyramid* pyramid) {
    const GridPoints points = PointsOf(grid);
    const auto width = static_cast<double>(grid.Points[0].size());
    const auto height = static_cast<double>(grid.Points.size());
    const ChartTransform view(QRectF(0, 0, width, height), {0, width}, {-0.5, height - 0.5});
    const SeriesData data{XView(points.X), YView(points.Y), {}, 0, pyramid};
    const MarkerCover cover(data, view);
    Text text{
        std::vector<std::string>(grid.Points.size(), std::string(grid.Points[0].size(), '.'))};
    cover.ForEachCoveredRun([&](const QRect& run) {
        for (int row = run.top(); row <= run.bottom(); ++row) {
            text.Put(run.left(), row, 'o');
        }
    });
    for (const QPoint& centre : cover.KeptCentres()) {
        text.Put(centre.x(), centre.y(), '#');
    }
    return text.Rows;
}

std::string TextDifference(const std::vector<std::string>& expected,
                           const std::vector<std::string>& found) {
    const auto at = [](const std::vector<std::string>& rows) {
        return [&rows](int x, int y) {
            return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        };
    };
    return PictureDifference(static_cast<int>(expected[0].size()),
                             static_cast<int>(expected.size()), at(expected), at(found),
                             [](char c) { return c; });
}

TEST(MarkerCover, SmallPicturesFollowTheRule) {
    for (const Grid& grid : Grids()) {
        SCOPED_TRACE(grid.Name);
        EXPECT_EQ(TextDifference(grid.Picture, PlainPicture(grid)), "") << "the plain rule";
        const GridPoints points = PointsOf(grid);
        SummaryPyramid pyramid;
        pyramid.Build(YView(points.Y));
        EXPECT_EQ(TextDifference(grid.Picture, CoveredText(grid, &pyramid)), "") << "the cover";
        EXPECT_EQ(TextDifference(grid.Picture, CoveredText(grid, nullptr)), "") << "the cover";
    }
}

} // namespace
