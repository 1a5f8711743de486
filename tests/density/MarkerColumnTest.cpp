#include "platform/charts/density/MarkerColumn.h"

#include "platform/charts/density/MarkerRule.h"
#include "platform/charts/density/PixelGeometry.h"
#include "platform/charts/density/SummaryPyramid.h"
#include "platform/charts/math/ChartTransform.h"

#include <QRectF>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <tuple>
#include <vector>

// Each fast path of a marker column, alone and with the others, against
// the plain rule, over one table of columns at each threshold's two sides:
// stretches stepping from half a row to two rows a point (steady below
// 0.999 rows), noise whose occupancy parts are from half a row to two rows
// tall (a part tells rows only within two), blocks of two or three rows side
// by side or apart, and columns about the 64 points of a scan's chunk.

namespace {

// The plot the columns are drawn on: 80 pixel rows.
constexpr QRectF Plot(0, 0, 40, 80);
constexpr int PlotRows = 80;

// A column's points as pixel rows (fractional, downwards), and the next
// column's, which holds few points so that most kept centres show.
struct ColumnCase {
    std::string Name;
    std::vector<double> Rows;
    std::vector<double> NextRows;
    // Points before the column: a ragged head unless a whole number of
    // the nodes that know their inner values.
    std::size_t Head = 37;
};

// A triangle sweep between rows 3.3 and 76.7 and back, `step` rows a point.
std::vector<double> Sweep(double step, std::size_t count) {
    constexpr double Low = 3.3;
    constexpr double High = 76.7;
    std::vector<double> rows;
    for (std::size_t k = 0; k < count; ++k) {
        const double t = std::fmod(static_cast<double>(k) * step, 2 * (High - Low));
        rows.push_back(Low + (t < High - Low ? t : 2 * (High - Low) - t));
    }
    return rows;
}

// Rows anywhere in [middle - spread / 2, middle + spread / 2) but a hole of
// `hole` rows above row 40.
std::vector<double> Noise(std::size_t count, double spread, int hole, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> row(40 - spread / 2, 40 + spread / 2);
    std::vector<double> rows;
    while (rows.size() < count) {
        const double at = row(random);
        if (!(at >= 40 - hole && at < 40)) {
            rows.push_back(at);
        }
    }
    return rows;
}

// Blocks of 512 points, each as runs of (row, points); a block's last run
// takes its remaining points.
std::vector<double> Blocks(const std::vector<std::vector<std::pair<double, std::size_t>>>& blocks) {
    constexpr std::size_t Block = SummaryPyramid::Span(SummaryPyramid::InnerLevel);
    std::vector<double> rows;
    for (const auto& block : blocks) {
        std::size_t left = Block;
        for (const auto& [row, points] : block) {
            const std::size_t count = points == 0 ? left : points;
            rows.insert(rows.end(), count, row);
            left -= count;
        }
    }
    return rows;
}

std::vector<double> Band(double row, std::size_t count) {
    return std::vector<double>(count, row);
}

std::vector<ColumnCase> Cases() {
    std::vector<ColumnCase> cases;
    const std::vector<double> top = Band(0.5, 10);
    // Either side of a step of a row, and of a part that tells rows.
    const std::vector<std::pair<std::string, double>> rowSteps = {
        {"Half", 0.5},         {"JustBelowOne", 0.999}, {"One", 1.0},
        {"OneAndAFifth", 1.2}, {"OneAndAHalf", 1.5},    {"Two", 2.0}};
    for (const auto& [name, step] : rowSteps) {
        cases.push_back({"sweepRowStep" + name, Sweep(step, 4100), top});
        // Ragged: no whole node of the occupancy level.
        cases.push_back({"shortSweepRowStep" + name, Sweep(step, 300), top});
    }
    for (const auto& [name, partRows] : rowSteps) {
        // The series' range spans the 512 parts of the occupancy grid.
        const double spread = 512 * partRows;
        cases.push_back({"noisePartRows" + name, Noise(4100, spread, 0, 1), top});
        cases.push_back({"noisePartRows" + name + "AroundAHole", Noise(4100, spread, 4, 2), top});
        cases.push_back({"noisePartRows" + name + "NextBesideEveryRow", Noise(4100, spread, 4, 3),
                         Noise(3000, 80, 0, 4)});
    }
    cases.push_back({"denseNoiseInTheBox", Noise(4100, 80, 0, 5), top});
    // One whole node of the occupancy level, the only one that can tell
    // how many parts its points fill.
    cases.push_back({"denseNoiseInOneNodeOfParts", Noise(1100, 80, 0, 10), top});
    cases.push_back({"denseNoiseAroundAHole", Noise(4100, 78, 3, 6), top});
    // The rows the parts leave in the hole are marked by the column's first
    // point alone.
    std::vector<double> firstInHole = Noise(4100, 78, 4, 9);
    firstInHole.front() = 38.5;
    cases.push_back({"denseNoiseWithOnlyItsFirstPointInAHole", firstInHole, top});
    cases.push_back({"blocksOfFewRows",
                     Blocks({{{40.5, 0}},
                             {{3.5, 100}, {4.5, 100}, {2.5, 0}},         // side by side, 4 after 3
                             {{4.5, 100}, {3.5, 100}, {2.5, 0}},         // side by side, 3 after 4
                             {{6.5, 1}, {5.5, 200}, {7.5, 1}, {6.5, 0}}, // one inner row
                             {{9.5, 1}, {12.5, 200}, {15.5, 1}, {12.5, 300}, {20.5, 0}}, // apart
                             {{23.5, 200}, {22.5, 0}}, // two rows side by side, last the lower
                             {{25.5, 200}, {26.5, 0}}, // and the higher
                             {{30.5, 200}, {32.5, 0}}, // two rows apart
                             {{35.5, 1}, {37.5, 200}, {38.5, 1}, {37.5, 0}}}), // two inner rows
                     Band(60.5, 10), SummaryPyramid::Span(SummaryPyramid::InnerLevel)});
    // Isolated spikes far apart, both ragged ends in blocks of one value,
    // of two values in one row, or of two rows.
    for (const auto& [name, even, odd] :
         {std::tuple{"OfOneValue", 40.5, 40.5}, std::tuple{"OfOneRow", 40.2, 40.7},
          std::tuple{"OfTwoRows", 40.5, 41.5}}) {
        std::vector<double> spikes;
        for (std::size_t k = 0; k < 4100; ++k) {
            spikes.push_back(k % 997 == 500 ? (k / 997 % 2 == 0 ? 2.5 : 77.5)
                                            : (k % 2 == 0 ? even : odd));
        }
        // The next column, in the same row, fills the block of the ragged
        // end.
        cases.push_back({std::string("spikesWithRaggedEnds") + name, spikes, Band(40.5, 30)});
    }
    // Spikes of either sign among steady points, a few to a node of the
    // occupancy level, so that its parts tell few rows: the spikes' values
    // land in one row, straddle a row's edge, or lie in rows side by side
    // (whose order the walk must find); one sits in the ragged end.
    for (const auto& [name, high, low] :
         {std::tuple{"InOneRow", std::pair{2.3, 2.6}, std::pair{77.2, 77.7}},
          std::tuple{"AcrossARowEdge", std::pair{2.9, 3.1}, std::pair{76.95, 77.05}},
          std::tuple{"SideBySide", std::pair{2.5, 3.5}, std::pair{77.5, 76.5}}}) {
        std::vector<double> spikes;
        for (std::size_t k = 0; k < 4100; ++k) {
            const std::size_t spike = k / 211;
            const auto& [first, second] = spike % 2 == 0 ? high : low;
            spikes.push_back(k % 211 == 100 || k == 4090 ? (spike % 4 < 2 ? first : second) : 40.5);
        }
        cases.push_back({std::string("spikesOfEitherSign") + name, spikes, top});
    }
    // About one chunk of the scan.
    for (const std::size_t count : {1U, 63U, 64U, 65U, 129U}) {
        cases.push_back({"noiseOf" + std::to_string(count), Noise(count, 80, 0, 7), top});
    }
    // New rows at about one for every eight points, where the scan switches
    // from testing each point to meeting each.
    std::vector<double> slow = Noise(4100, 2, 0, 8);
    for (std::size_t k = 0; k < slow.size(); ++k) {
        slow[k] += static_cast<double>(k / 8 % 70);
    }
    cases.push_back({"newRowEveryEightPoints", slow, top});
    return cases;
}

struct PathCase {
    const char* Name;
    MarkerColumn::Paths Paths;
};

constexpr PathCase PathCases[] = {
    {"noFastPath", {false, false, false, false, false}},
    {"steadyNodes", {true, false, false, false, false}},
    {"fewRows", {false, true, false, false, false}},
    {"occupancy", {false, false, true, false, false}},
    {"occupancyOfFewParts", {false, false, true, false, true}},
    {"scanShortcuts", {false, false, false, true, false}},
    {"every", {}},
};

// A series of a ragged head, the column, and the next column, with y in
// data units of `unit` a row; whole numbers where `unit` is.
struct Series {
    std::vector<double> Rows;
    std::vector<std::int32_t> Whole;
    std::vector<double> Floating;
    std::size_t First = 0; // the column's first point
    std::size_t Last = 0;  // one past its last
    double Unit = 1;
    bool IsWhole = false;

    Series(const ColumnCase& column, double unit, bool whole)
        : First(column.Head), Unit(unit), IsWhole(whole) {
        Rows.assign(First, column.Rows.front());
        Rows.insert(Rows.end(), column.Rows.begin(), column.Rows.end());
        Last = Rows.size();
        Rows.insert(Rows.end(), column.NextRows.begin(), column.NextRows.end());
        for (const double row : Rows) {
            const double y = (PlotRows - row) * unit;
            Whole.push_back(static_cast<std::int32_t>(std::lround(y)));
            Floating.push_back(y);
        }
    }
    YView Y() const { return IsWhole ? YView(Whole) : YView(Floating); }
    ChartTransform View() const { return {Plot, {0, 1}, {0, PlotRows * Unit}}; }

    // The box rows of the points [first, last) as drawing finds them.
    std::vector<std::int64_t> BoxRows(std::size_t first, std::size_t last) const {
        const ChartTransform view = View();
        std::vector<std::int64_t> rows;
        rows.reserve(last - first);
        for (std::size_t i = first; i < last; ++i) {
            const double y = IsWhole ? static_cast<double>(Whole.at(i)) : Floating.at(i);
            rows.push_back(static_cast<std::int64_t>(RowOf(view, y)));
        }
        return rows;
    }
};

std::vector<std::uint32_t> Sorted(std::vector<std::uint32_t> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ExpectColumnFollowsTheRule(const Series& series, const SummaryPyramid* pyramid,
                                const MarkerColumn::Paths& paths) {
    const SeriesData data{XView::Implicit(series.Rows.size()), series.Y(), {}, 0, pyramid};
    const ChartTransform view = series.View();
    constexpr double RowMax = PlotRows - 1;
    MarkerColumn column(data, pyramid, view, 0, RowMax, paths);
    MarkerColumn next(data, pyramid, view, 0, RowMax, paths);
    MarkerColumn::Paths exactPaths = paths;
    exactPaths.Occupancy = false;
    MarkerColumn exact(data, pyramid, view, 0, RowMax, exactPaths);

    const std::vector<std::int64_t> rows = series.BoxRows(series.First, series.Last);
    const ColumnMarks plain = PlainColumnMarks(rows, PlotRows);
    const ColumnMarks plainNext =
        PlainColumnMarks(series.BoxRows(series.Last, series.Rows.size()), PlotRows);

    const bool steady = column.Collect(series.First, series.Last);
    next.Collect(series.Last, series.Rows.size());
    EXPECT_EQ(column.NearRows(), plain.Near);
    // A steady column moves at most a row from point to point, or lies
    // wholly outside the box.
    if (steady) {
        const bool outside = std::all_of(
            rows.begin(), rows.end(), [](std::int64_t row) { return row < 0 || row >= PlotRows; });
        for (std::size_t i = 1; i < rows.size() && !outside; ++i) {
            ASSERT_LE(std::abs(rows[i] - rows[i - 1]), 1) << "at point " << i;
        }
    }
    const MarkerColumnPoints points{series.First, series.Last, 0, 0};
    for (const bool nextBeside : {true, false}) {
        std::vector<QPoint> kept;
        AppendKeptCentres(column, nextBeside ? &next : nullptr, exact, points, kept);
        std::vector<std::uint32_t> keptRows;
        keptRows.reserve(kept.size());
        for (const QPoint& centre : kept) {
            keptRows.push_back(static_cast<std::uint32_t>(centre.y()));
        }
        EXPECT_EQ(Sorted(keptRows),
                  nextBeside ? KeptBesideNext(plain.Kept, plainNext.Near) : plain.Kept)
            << (nextBeside ? "with" : "without") << " the next column";
    }
}

// Whole-number y of 1000 units a row, and floating-point y of an awkward
// unit, whose rows fall on edges only as rounding has them.
TEST(MarkerColumn, EveryFastPathFollowsThePlainRule) {
    for (const ColumnCase& column : Cases()) {
        for (const bool whole : {true, false}) {
            const Series series(column, whole ? 1000 : 0.37, whole);
            SummaryPyramid pyramid;
            pyramid.Build(series.Y());
            for (const PathCase& path : PathCases) {
                for (const SummaryPyramid* summary :
                     {&pyramid, static_cast<SummaryPyramid*>(nullptr)}) {
                    SCOPED_TRACE(column.Name + (whole ? " whole " : " floating ") + path.Name +
                                 (summary != nullptr ? " summaries" : " scan"));
                    ExpectColumnFollowsTheRule(series, summary, path.Paths);
                }
            }
        }
    }
}

// Whether the occupancy told a column's rows (its centres then unknown)
// does not depend on the shortcut that leaves the parts unread where they
// could not tell most rows: it only spares reading them.
TEST(MarkerColumn, FewPartsGiveUpOnlyWhereTheOccupancyWould) {
    MarkerColumn::Paths reading;
    reading.FewParts = false;
    std::size_t told = 0;
    std::size_t givenUp = 0;
    for (const ColumnCase& column : Cases()) {
        for (const bool whole : {true, false}) {
            const Series series(column, whole ? 1000 : 0.37, whole);
            SummaryPyramid pyramid;
            pyramid.Build(series.Y());
            const SeriesData data{XView::Implicit(series.Rows.size()), series.Y(), {}, 0, &pyramid};
            const ChartTransform view = series.View();
            MarkerColumn fast(data, &pyramid, view, 0, PlotRows - 1, {});
            MarkerColumn read(data, &pyramid, view, 0, PlotRows - 1, reading);
            fast.Collect(series.First, series.Last);
            read.Collect(series.First, series.Last);
            EXPECT_EQ(fast.KeptKnown(), read.KeptKnown())
                << column.Name << (whole ? " whole" : " floating");
            told += read.KeptKnown() ? 0U : 1U;
            givenUp += read.KeptKnown() && column.Name.starts_with("spikes") ? 1U : 0U;
        }
    }
    // Both sides are met: columns the occupancy tells, and spikes it cannot.
    EXPECT_GT(told, 0U);
    EXPECT_GT(givenUp, 0U);
}

} // namespace
