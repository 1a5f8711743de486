/*
 * Checks a line series through what its readers see: the order of its points, their exact values,
 * colours and labels, the extents, the summaries and the repaints that changes ask for. The series
 * tests build a new main window for each case, so no case sees another's points. The larger ones
 * hold the series against a second source: a plain list of records, a twin series filled point by
 * point, or summaries built anew. Paints are looked at only after the event loop or a grab has run
 * them, since a change by itself merely asks for one.
 */
#include "platform/charts/ChartClasses.h"
#include "platform/charts/density/LineDecimation.h"
#include "platform/charts/density/SummaryPyramid.h"
#include "platform/charts/math/ChartTransform.h"
#include "platform/rtl/Exception.h"
#include "tests/charts/ChartTestSupport.h"
#include "tests/support/ExpectThrowMessage.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<double> Xs(const TLineSeries& series) {
    std::vector<double> xs;
    xs.reserve(static_cast<std::size_t>(series.Count()));
    for (int i = 0; i < series.Count(); ++i) {
        xs.push_back(series.XValue(i));
    }
    return xs;
}

// The tests give each point the number of its addition as its colour.
std::vector<std::uint32_t> AddedOrder(const TLineSeries& series) {
    std::vector<std::uint32_t> order;
    order.reserve(static_cast<std::size_t>(series.Count()));
    for (int i = 0; i < series.Count(); ++i) {
        order.push_back(series.ValueColor(i).Value);
    }
    return order;
}

// Each row fixes the order of the x values before adding, then checks both the index AddXY returns
// at that moment and where the points sit at the end. The two can differ, because a later
// insertion moves earlier points up.
TEST(LineSeries, AddXYKeepsThePointsInTheirOrder) {
    struct Row {
        const char* name;
        TChartValueList::TChartListOrder order;
        std::vector<double> added;
        std::vector<int> indexes;          // returned by each AddXY
        std::vector<double> xs;            // afterwards
        std::vector<std::uint32_t> points; // which addition sits where
    };
    // In AscendingAfterItsEquals the second 1 goes behind the first and in front of the 2, so it
    // returns 1; the 0 then goes in front and returns 0. The additions end up as 3, 0, 2, 1. Equal
    // x values keep their order of addition in the descending row too.
    const Row rows[] = {
        {"AscendingInOrder",
         TChartValueList::loAscending,
         {0, 1, 2},
         {0, 1, 2},
         {0, 1, 2},
         {0, 1, 2}},
        {"AscendingEqualXAppends",
         TChartValueList::loAscending,
         {0, 1, 1},
         {0, 1, 2},
         {0, 1, 1},
         {0, 1, 2}},
        {"AscendingOutOfOrder",
         TChartValueList::loAscending,
         {0, 2, 1, 3},
         {0, 1, 1, 3},
         {0, 1, 2, 3},
         {0, 2, 1, 3}},
        {"AscendingAfterItsEquals",
         TChartValueList::loAscending,
         {1, 2, 1, 0},
         {0, 1, 1, 0},
         {0, 1, 1, 2},
         {3, 0, 2, 1}},
        {"Descending",
         TChartValueList::loDescending,
         {3, 1, 2, 3},
         {0, 1, 1, 1},
         {3, 3, 2, 1},
         {0, 3, 2, 1}},
        {"Unordered", TChartValueList::loNone, {2, 0, 1}, {0, 1, 2}, {2, 0, 1}, {0, 1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Chart1Window window;
        TLineSeries& series = *window.Series1;
        series.XValues()->SetOrder(row.order);
        std::vector<int> indexes;
        for (std::size_t i = 0; i < row.added.size(); ++i) {
            // Colour and y are both derived from the number of the addition, so a point can be
            // recognised after it has moved and its y checked against its colour.
            indexes.push_back(series.AddXY(row.added[i], 10.0 * static_cast<double>(i), QString(),
                                           TColor{static_cast<std::uint32_t>(i)}));
        }
        EXPECT_EQ(indexes, row.indexes);
        EXPECT_EQ(Xs(series), row.xs);
        EXPECT_EQ(AddedOrder(series), row.points);
        for (int i = 0; i < series.Count(); ++i) {
            // An insertion has to move x, y and colour together; the colour says which y belongs
            // here.
            EXPECT_EQ(series.YValue(i), 10.0 * series.ValueColor(i).Value) << "y left its point";
        }
    }
}

// Here the colour is the point's x, not the number of its addition, so sorted points must read 0,
// 1, 2 in both. The labels are sparse on purpose: the point without one must still have none after
// it moves from second place to first.
TEST(LineSeries, SortingLaterCarriesColoursAndLabelsAlong) {
    Chart1Window window;
    TLineSeries& series = *window.Series1;
    series.XValues()->SetOrder(TChartValueList::loNone);
    series.AddXY(2, 20, QStringLiteral("c"), TColor{2});
    series.AddXY(0, 0, QString(), TColor{0});
    series.AddXY(1, 10, QStringLiteral("b"), TColor{1});

    // Setting an order sorts the points already held, not just those added later.
    series.XValues()->SetOrder(TChartValueList::loAscending);

    EXPECT_EQ(Xs(series), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(AddedOrder(series), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(series.Label(0), QString());
    EXPECT_EQ(series.Label(1), QStringLiteral("b"));
    EXPECT_EQ(series.Label(2), QStringLiteral("c"));
    EXPECT_EQ(series.YValue(2), 20);
}

// What the series must hold after each addition, kept the plain way: one
// record per point and the ordering rules applied by search.
struct ModelPoint {
    double x;
    double y;
    std::uint32_t color;
    QString label;
};

// Compares by bits because == would take -0.0 for 0.0 and hide a lost sign. Two NaNs count as the
// same whatever their payload, where == would call them different.
bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

// Each row feeds the same points to the series and to a model, then compares them point by point,
// once through the series' own accessors and once through the arrays of Data(). The rows aim at
// changes of representation: a fraction, a value outside 32 bits, a negative zero, an x that is
// not the index, a new colour, a label, a full reserve.
TEST(LineSeries, CompactStorageGivesBackExactlyWhatWasAdded) {
    constexpr std::uint32_t Blue = 0x00FE2418;
    constexpr std::uint32_t Red = 0x000000FF;
    constexpr std::uint32_t Green = 0x0000FF00;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Step {
        double x;
        double y;
        std::uint32_t color = Blue;
        const char* label = "";
        // Set before this step's point, when not loAscending's default.
        std::optional<TChartValueList::TChartListOrder> order{};
    };
    struct Row {
        const char* name;
        int loaded; // points (i, whole y) in blue first, as a load adds them
        std::vector<Step> steps;
        std::int64_t reserved = 0; // Reserve before the load, when not 0
    };
    // YBeyondInt32 stands on both sides of the limits: 3e9 is above the largest 32-bit integer,
    // -2147483649 is one below the least, and 2147483647 is the largest itself, which still fits.
    const Row rows[] = {
        {"LoadOnly", 200, {}},
        {"FractionalY", 200, {{200, 0.5}, {201, 7}}},
        {"YBeyondInt32", 200, {{200, 3e9}, {201, -2147483649.0}, {202, 2147483647.0}}},
        {"NegativeZeroY", 200, {{200, -0.0}}},
        {"NegativeZeroXFirst", 0, {{-0.0, 1}, {1, 2}}},
        {"XNotTheIndex", 200, {{250, 1}, {250.5, 2}, {251, 3}}},
        {"InsertsSplitAndStartRuns", 200, {{10.5, 7, Red}, {0, 3}, {-1, 4, Green}, {10.5, 8, Red}}},
        {"ColourRuns",
         200,
         {{200, 1, Red}, {201, 1, Red}, {202, 1}, {199.5, 2}, {200.5, 3, Green}, {201, 4, Red}}},
        {"GapsAndLabels", 200, {{200, nan}, {201, 1, Blue, "a"}, {202, inf}, {100.5, 2, Red, "b"}}},
        {"DescendingAfterTheLoad",
         200,
         {{50.5, 1, Red, "", TChartValueList::loDescending}, {300, 2}}},
        {"Unordered", 200, {{3, 1, Blue, "", TChartValueList::loNone}, {-5, 2, Red}}},
        // The load runs out of the room made for it, then more comes.
        {"BeyondTheReservedRoom", 200, {{200, 1}, {201, 0.5}, {202, 2}}, 120},
        {"ExactlyTheReservedRoom", 200, {{200, 1}, {199, 2, Red}}, 200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Chart1Window window;
        TLineSeries& series = *window.Series1;
        std::vector<ModelPoint> model;
        TChartValueList::TChartListOrder order = TChartValueList::loAscending;
        // Stable, so that points of equal x keep the order they had, which is what the series has
        // to do. With loNone the points stay where they are.
        const auto sortModel = [&model, &order] {
            if (order == TChartValueList::loNone) {
                return;
            }
            std::stable_sort(model.begin(), model.end(), [order](const auto& a, const auto& b) {
                return order == TChartValueList::loAscending ? a.x < b.x : a.x > b.x;
            });
        };
        const auto add = [&](double x, double y, std::uint32_t color, const QString& label) {
            const bool ascending = order == TChartValueList::loAscending;
            // Written as "not before the last" so that an x equal to the last one appends. Without
            // an order everything appends.
            const bool atEnd = model.empty() || order == TChartValueList::loNone ||
                               (ascending ? !(x < model.back().x) : !(x > model.back().x));
            auto position = model.end();
            if (!atEnd) {
                // The first point strictly beyond x, so x goes behind its equals. After a load of
                // 0 to 199, 10.5 is put before 11 and gets index 11; a following 0 goes behind the
                // loaded 0 and gets index 1.
                position = std::find_if(model.begin(), model.end(), [&](const ModelPoint& p) {
                    return ascending ? x < p.x : x > p.x;
                });
            }
            // Taken before the insertion, which may invalidate the iterator.
            const auto expected = static_cast<int>(position - model.begin());
            model.insert(position, {x, y, color, label});
            EXPECT_EQ(series.AddXY(x, y, label, TColor{color}), expected) << x;
        };
        series.Reserve(static_cast<std::size_t>(row.reserved));
        for (int i = 0; i < row.loaded; ++i) {
            // Whole values from -50 to 50 that jump about: i = 3 gives 111 % 101 - 50 = -40. The x
            // is the index, the plainest load a series can get.
            add(i, (i * 37) % 101 - 50, Blue, QString());
        }
        for (const Step& step : row.steps) {
            if (step.order) {
                order = *step.order;
                // Series and model change their order at the same point, before this step's
                // addition. In DescendingAfterTheLoad the 200 points are reversed first, so 50.5
                // goes in at index 149, between 51 and 50, and 300 then goes in at index 0.
                series.XValues()->SetOrder(order);
                sortModel();
            }
            add(step.x, step.y, step.color, QString::fromUtf8(step.label));
        }
        ASSERT_EQ(series.Count(), static_cast<int>(model.size()));
        // Taken after the last addition, so the view describes the finished series.
        const SeriesData data = series.Data();
        for (std::size_t i = 0; i < model.size(); ++i) {
            const int index = static_cast<int>(i);
            const ModelPoint& want = model[i];
            // Asserted rather than expected: the first wrong point ends the test instead of
            // reporting each of the points behind it.
            ASSERT_TRUE(SameBits(series.XValue(index), want.x))
                << i << ": " << series.XValue(index);
            ASSERT_TRUE(SameBits(series.YValue(index), want.y))
                << i << ": " << series.YValue(index);
            ASSERT_EQ(series.ValueColor(index).Value, want.color) << i;
            ASSERT_EQ(series.Label(index), want.label) << i;
            ASSERT_TRUE(SameBits(data.X[i], want.x)) << i;
            ASSERT_TRUE(SameBits(data.Y[i], want.y)) << i;
            ASSERT_EQ(data.Colors[i], want.color) << i;
        }
        // Extents over the finite points, however the points came in.
        double minX = inf;
        double maxX = -inf;
        double minY = inf;
        double maxY = -inf;
        for (const ModelPoint& point : model) {
            // A point counts only if both its coordinates are finite. In GapsAndLabels the points
            // at 200 and 202 drop out for their y, so the greatest x is 201.
            if (std::isfinite(point.x) && std::isfinite(point.y)) {
                minX = std::min(minX, point.x);
                maxX = std::max(maxX, point.x);
                minY = std::min(minY, point.y);
                maxY = std::max(maxY, point.y);
            }
        }
        // The minimum is still infinite exactly when no finite point was met, and then the series
        // must say it has no extents.
        ASSERT_EQ(series.HasExtents(), minX != inf);
        if (series.HasExtents()) {
            EXPECT_EQ(series.MinXValue(), minX);
            EXPECT_EQ(series.MaxXValue(), maxX);
            EXPECT_EQ(series.MinYValue(), minY);
            EXPECT_EQ(series.MaxYValue(), maxY);
        }
    }
}

// Counts the paint events of the widget it is installed on. As an event filter it sees an event
// before the widget does, and returning false lets the event through, so the widget still paints
// as usual.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// The first way the summaries a series keeps differ from those a fresh build
// over its points gives, node by node, or nothing; a series keeps none while
// they would not describe its points.
std::string SummaryDifference(const SeriesData& data) {
    // Having no summaries is no difference here, so callers that need them present must check that
    // themselves.
    if (data.Pyramid == nullptr) {
        return {};
    }
    SummaryPyramid fresh;
    fresh.Build(data.Y, data.Colors);
    const SummaryPyramid& kept = *data.Pyramid;
    // The sizes come first because the loops below index both pyramids by the fresh one's counts.
    if (kept.Size() != data.Y.size() || kept.Levels() != fresh.Levels()) {
        return "summaries of " + std::to_string(kept.Size()) + " points in " +
               std::to_string(kept.Levels()) + " levels, for " + std::to_string(data.Y.size()) +
               " in " + std::to_string(fresh.Levels());
    }
    for (std::size_t level = 0; level < fresh.Levels(); ++level) {
        if (kept.Nodes(level) != fresh.Nodes(level)) {
            return "nodes of level " + std::to_string(level);
        }
        for (std::size_t i = 0; i < fresh.Nodes(level); ++i) {
            // Nodes are compared field by field, so that a report can name the first level and
            // node that went wrong.
            const SummaryPyramid::Node& a = kept.At(level, i);
            const SummaryPyramid::Node& b = fresh.At(level, i);
            if (a.Min() != b.Min() || a.Max() != b.Max() || a.Step() != b.Step() ||
                a.SameColor() != b.SameColor() || a.Color() != b.Color()) {
                return "node " + std::to_string(i) + " of level " + std::to_string(level);
            }
        }
    }
    // The nodes can all be right and the answer over a range still wrong, so the query over all
    // points is compared as well.
    const RangeSummary a = kept.Summarize(0, kept.Size());
    const RangeSummary b = fresh.Summarize(0, fresh.Size());
    if (a.Min != b.Min || a.Max != b.Max || a.SameColor != b.SameColor || a.Color != b.Color) {
        return "summary of all points";
    }
    return {};
}

// The first way `got` differs from `want` as the series' readers see them,
// or nothing.
std::string Difference(const TLineSeries& got, const TLineSeries& want) {
    // Equal counts come first; the loop below reads both series at the same positions.
    if (got.Count() != want.Count()) {
        return "count " + std::to_string(got.Count()) + " for " + std::to_string(want.Count());
    }
    const SeriesData gotData = got.Data();
    const SeriesData wantData = want.Data();
    for (int i = 0; i < want.Count(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Each value is read in two ways, by accessor and through Data(), because a fault could
        // sit in either. The x and y values go by bits, so NaN points compare equal and signed
        // zeros do not.
        if (!SameBits(got.XValue(i), want.XValue(i)) || !SameBits(got.YValue(i), want.YValue(i)) ||
            got.ValueColor(i) != want.ValueColor(i) || got.Label(i) != want.Label(i) ||
            !SameBits(gotData.X[at], wantData.X[at]) || !SameBits(gotData.Y[at], wantData.Y[at]) ||
            gotData.ColorAt(at) != wantData.ColorAt(at)) {
            return "point " + std::to_string(i) + ": (" + std::to_string(got.XValue(i)) + ", " +
                   std::to_string(got.YValue(i)) + ") for (" + std::to_string(want.XValue(i)) +
                   ", " + std::to_string(want.YValue(i)) + ")";
        }
    }
    if (got.HasExtents() != want.HasExtents() || got.HasGaps() != want.HasGaps() ||
        got.XAscending() != want.XAscending() || gotData.Ordered != wantData.Ordered) {
        return "extents, gaps or order";
    }
    // The extremes are read only when there are some; the check above has already made sure that
    // both series agree on that.
    if (want.HasExtents() &&
        (got.MinXValue() != want.MinXValue() || got.MaxXValue() != want.MaxXValue() ||
         got.MinYValue() != want.MinYValue() || got.MaxYValue() != want.MaxYValue())) {
        return "extents";
    }
    // Both must have summaries or both must lack them. The loop after this then holds each series
    // against a fresh build over its own points, which also catches two series that are wrong in
    // the same way.
    if ((gotData.Pyramid == nullptr) != (wantData.Pyramid == nullptr)) {
        return gotData.Pyramid == nullptr ? "no summaries" : "summaries where none are wanted";
    }
    for (const SeriesData* data : {&gotData, &wantData}) {
        if (std::string summaries = SummaryDifference(*data); !summaries.empty()) {
            return summaries;
        }
    }
    return {};
}

// Scattered values with their least at `lowAt` and their greatest at
// `highAt`: a load finds its extremes from its summaries' nodes and the
// points past their last whole block, so these sit on either side of that.
std::vector<std::int32_t> Scattered(std::size_t count, std::size_t lowAt, std::size_t highAt) {
    std::vector<std::int32_t> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Values from -10000 to 10010, the same on every run: i = 1 gives 7919 - 10000 = -2081.
        // The two extremes written afterwards lie far outside that range, so no scattered value
        // can tie with them.
        values[i] = static_cast<std::int32_t>((i * 7919) % 20011) - 10000;
    }
    // Written as a subtraction because 2147483648 does not fit an int, so the least value has no
    // literal of its own. Both positions must be below `count`.
    values[lowAt] = -2147483647 - 1;
    values[highAt] = 2147483647;
    return values;
}

// Whatever the series' settings and whatever it held, replacing its points
// by a list gives what clearing it and adding the list point by point gives,
// and the points added after that land alike; where the compact form holds
// the list, its memory becomes the points.
TEST(LineSeries, ReplacingWithValuesEqualsClearingAndAddingThem) {
    constexpr std::uint32_t Red = 0x000000FF;
    constexpr std::uint32_t Green = 0x0000FF00;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::int32_t> walk = {5, -3, 2147483647, -2147483647 - 1, 0, 7, 7, 12};
    struct Row {
        const char* name;
        TChartValueList::TChartListOrder order;
        bool adopts; // the list's memory becomes the y values
        double xMultiplier;
        double yMultiplier;
        std::vector<std::int32_t> values;
    };
    // The sizes turn on multiples of 64: 63 points are one short of the first; 1024 are 16 times
    // 64, with the extremes at the ends of the last and the eighth; 64 * 9 + 5 = 581 leaves five
    // points over, and both extremes lie among them, at 576 and 580. The list's memory can be kept
    // only with both multipliers 1 and an order other than descending.
    const Row rows[] = {
        {"Ascending", TChartValueList::loAscending, true, 1, 1, walk},
        {"UnderABlock", TChartValueList::loAscending, true, 1, 1, Scattered(63, 62, 0)},
        {"ExtremesInTheBlocks", TChartValueList::loAscending, true, 1, 1,
         Scattered(1024, 1023, 511)},
        {"ExtremesPastTheBlocks", TChartValueList::loAscending, true, 1, 1,
         Scattered(std::size_t{64} * 9 + 5, std::size_t{64} * 9 + 4, std::size_t{64} * 9)},
        {"Unordered", TChartValueList::loNone, true, 1, 1, walk},
        {"Descending", TChartValueList::loDescending, false, 1, 1, walk},
        {"DescendingOnePoint", TChartValueList::loDescending, false, 1, 1, {9}},
        {"XScaled", TChartValueList::loAscending, false, 2, 1, walk},
        {"XReversed", TChartValueList::loAscending, false, -1, 1, walk},
        {"XScaledDescending", TChartValueList::loDescending, false, 0.5, 1, walk},
        {"XFlattenedDescending", TChartValueList::loDescending, false, 0, 1, walk},
        {"XMissing", TChartValueList::loAscending, false, nan, 1, walk},
        {"YScaled", TChartValueList::loAscending, false, 1, 0.5, walk},
        {"YScaledUnordered", TChartValueList::loNone, false, 1, -3, walk},
        {"Nothing", TChartValueList::loAscending, false, 1, 1, {}},
        {"NothingScaled", TChartValueList::loAscending, false, 2, 1, {}},
    };
    struct Before {
        const char* name;
        std::function<void(TLineSeries&)> fill;
    };
    // What the series held before must leave no trace: labels, gaps, fractional or large y values,
    // several colours, spare room, or summaries of other points.
    const Before befores[] = {
        {"Empty",
         [](TLineSeries& /*series*/) {
         }},
        {"WideLabelledGappedPoints",
         [nan](TLineSeries& series) {
             series.AddXY(0.5, 1.25, QStringLiteral("a"), TColor{Red});
             series.AddXY(nan, 3);
             series.AddXY(-4, 3e9, QString(), TColor{Green});
         }},
        {"ALoadWithRoomAndSummaries",
         [](TLineSeries& series) {
             series.Reserve(64);
             for (int i = 0; i < 40; ++i) {
                 series.AddXY(i, 3 * i, QString(), LoadedPointColor);
             }
             series.UpdateSummaries();
         }},
    };
    for (const Row& row : rows) {
        for (const Before& before : befores) {
            SCOPED_TRACE(std::string(row.name) + " after " + before.name);
            Chart1Window window;
            TLineSeries& replaced = *window.Chart->Series(0);
            TLineSeries& added = *window.Chart->Series(1);
            // Both series get the same settings and the same earlier points, so that a difference
            // later can only come from the way they were refilled. The multipliers are set first
            // and so act on the earlier points too.
            for (TLineSeries* series : {&replaced, &added}) {
                series->XValues()->SetOrder(row.order);
                series->XValues()->SetMultiplier(row.xMultiplier);
                series->YValues()->SetMultiplier(row.yMultiplier);
                before.fill(*series);
            }
            // A copy, since the move below gives the list away while the row's values are still
            // needed for the twin and for the next earlier state.
            std::vector<std::int32_t> values = row.values;
            // Noted before the move: a moved vector hands on its buffer, so finding this address
            // again under the y values shows that nothing was copied.
            const void* const memory = values.data();
            replaced.ReplaceWithValues(std::move(values), LoadedPointColor);
            added.Clear();
            for (std::size_t i = 0; i < row.values.size(); ++i) {
                added.AddXY(static_cast<double>(i), row.values[i], QString(), LoadedPointColor);
            }
            // The load made its summaries itself; the additions leave them
            // to the end of their batch.
            added.UpdateSummaries();
            EXPECT_EQ(Difference(replaced, added), "");
            // An empty list may have no buffer at all, so its address would prove nothing.
            if (!row.values.empty()) {
                EXPECT_EQ(replaced.Data().Y.Address() == memory, row.adopts);
            }

            // At the end, in the middle, in front, widening y, with labels.
            const auto count = static_cast<double>(row.values.size());
            // With the eight values of `walk`, ascending and unscaled, these land at index 8, 2, 0
            // and 11. The rest of the rows put them elsewhere, and the twin says where.
            const struct {
                double x;
                double y;
                const char* label;
                std::uint32_t color;
            } later[] = {{count, 4, "", LoadedPointColor.Value},
                         {1.5, -2.5, "b", Red},
                         {-1, 8, "", Green},
                         {count + 1, 3e9, "", LoadedPointColor.Value}};
            for (const auto& point : later) {
                const QString label = QString::fromUtf8(point.label);
                // The returned indexes must agree too, not just the points that result.
                EXPECT_EQ(replaced.AddXY(point.x, point.y, label, TColor{point.color}),
                          added.AddXY(point.x, point.y, label, TColor{point.color}))
                    << point.x;
            }
            // Compared once before the summaries are brought up to date and once after, so both
            // the state in the middle of a batch and the one at its end have to match.
            EXPECT_EQ(Difference(replaced, added), "");
            replaced.UpdateSummaries();
            added.UpdateSummaries();
            EXPECT_EQ(Difference(replaced, added), "");
        }
    }
}

// Replacing the points tells the chart what a clear and the additions after
// it would: its axes go back to automatic scaling, and it repaints once.
TEST(LineSeries, ReplacingWithValuesRescalesAndRepaintsOnce) {
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "NoValues" : "Values");
        Chart1Window window;
        window.Window.show();
        // Runs the first paint, so that it is over before the counter is installed.
        QCoreApplication::processEvents();
        window.Chart->LeftAxis()->SetAutomatic(false);
        window.Chart->BottomAxis()->SetAutomatic(false);
        // Uses up a repaint the axis settings may have asked for, which would otherwise be counted
        // as the replacement's.
        QCoreApplication::processEvents();
        PaintCounter counter;
        window.Chart->installEventFilter(&counter);

        window.Series1->ReplaceWithValues(empty ? std::vector<std::int32_t>{}
                                                : std::vector<std::int32_t>{4, 9, 1},
                                          LoadedPointColor);
        EXPECT_TRUE(window.Chart->LeftAxis()->Automatic());
        EXPECT_TRUE(window.Chart->BottomAxis()->Automatic());
        // Nothing may be painted from inside the call: the repaint waits for the event loop, and
        // an empty list asks for one as well.
        EXPECT_EQ(counter.paints, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints, 1);
        EXPECT_EQ(window.Series1->Count(), empty ? 0 : 3);
    }
}

// Reserving with ten points present must keep them readable, and clearing afterwards must not give
// the room back. The order matters: a load can thus make its room first and drop the old points
// only once that has worked.
TEST(LineSeries, ReservingBeforeClearingKeepsTheOldPointsAndTheNewRoom) {
    Chart1Window window;
    TLineSeries& series = *window.Series1;
    for (int i = 0; i < 10; ++i) {
        series.AddXY(i, i + 0.5);
    }
    series.Reserve(5000);
    ASSERT_EQ(series.Count(), 10);
    EXPECT_EQ(series.YValue(9), 9.5);
    series.Clear();
    series.AddXY(0, 1);
    // Taken after the first new point, then compared after 4999 more: an unchanged address means
    // that no append had to move the values to larger memory.
    const void* const room = series.Data().Y.Address();
    for (int i = 1; i < 5000; ++i) {
        series.AddXY(i, -i);
    }
    EXPECT_EQ(series.Data().Y.Address(), room);
    EXPECT_EQ(series.YValue(4999), -4999);
}

// Labelled and unlabelled points alternate, so a label stored by the count of labels instead of by
// position would turn up at index 1 instead of 2.
TEST(LineSeries, LabelsStayWithTheirPointsAddedInOrder) {
    Chart1Window window;
    TLineSeries& series = *window.Series1;
    series.AddXY(0, 0, QStringLiteral("a"));
    series.AddXY(1, 1);
    series.AddXY(2, 2, QStringLiteral("c"));
    series.AddXY(3, 3);
    const std::vector<QString> expected = {QStringLiteral("a"), QString(), QStringLiteral("c"),
                                           QString()};
    for (int i = 0; i < series.Count(); ++i) {
        EXPECT_EQ(series.Label(i), expected[static_cast<std::size_t>(i)]) << i;
    }
}

// Two loads with a clear between them make one paint, since repaint requests are merged until the
// event loop runs. The chart must be shown and painted before the counting starts.
TEST(LineSeries, ChangesRepaintOnceWhenTheEventLoopRuns) {
    Chart1Window window;
    window.Window.show();
    QCoreApplication::processEvents();
    PaintCounter counter;
    window.Chart->installEventFilter(&counter);

    Load(*window.Series1, {1, 2, 3, 4, 5});
    window.Series1->Clear();
    Load(*window.Series1, {5, 7, 6});
    EXPECT_EQ(counter.paints, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);

    // Once painted, the next change asks for a paint of its own.
    window.Series1->AddXY(3, 8, QString(), LoadedPointColor);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 2);
}

TEST(LineSeries, PointsAddedWhileHiddenShowWhenTheChartIsShown) {
    Chart1Window window;
    PaintCounter counter;
    window.Chart->installEventFilter(&counter);
    Load(*window.Series1, {5, 7, 6});
    window.Window.show();
    QCoreApplication::processEvents();
    // Showing a window may paint it more than once, so only a lower bound holds here; the number
    // seen becomes the base for the exact check on the next addition.
    EXPECT_GE(counter.paints, 1);
    const int shown = counter.paints;
    window.Series1->AddXY(3, 8, QString(), LoadedPointColor);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, shown + 1);
}

// The chart has six series and the loaded one three points, so 6 and 3 are the first positions
// past the end; -1 is the last one before the start. The message has to carry the position asked
// for.
TEST(LineSeries, PositionsOutsideTheListRaise) {
    Chart1Window window;
    Load(*window.Series1, {5, 7, 6});
    const TChart& chart = *window.Chart;
    const TLineSeries& series = *window.Series1;
    struct Row {
        const char* name;
        std::function<void()> read;
        const char* message;
    };
    const Row rows[] = {
        {"SeriesPastTheEnd", [&] { chart.Series(6); }, "List index out of bounds (6)"},
        {"SeriesBeforeTheStart", [&] { chart.Series(-1); }, "List index out of bounds (-1)"},
        {"XPastTheEnd", [&] { series.XValue(3); }, "List index out of bounds (3)"},
        {"YBeforeTheStart", [&] { series.YValue(-1); }, "List index out of bounds (-1)"},
        {"ColourOfAnEmptySeries", [&] { chart.Series(1)->ValueColor(0); },
         "List index out of bounds (0)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            row.read();
            // Reached only if the read returned. It records a failure without throwing, so the
            // remaining rows still run.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& error) {
            EXPECT_STREQ(error.what(), row.message);
        }
    }
}

// In BothScaled the points (3, 4), (10, 10) and (30, -2) are stored as (6, 2), (20, 5) and (60,
// -1), so the extents are those of the scaled values: greatest x 60, y from -1 to 5.
TEST(LineSeries, MultipliersScaleTheValuesAsTheyAreAdded) {
    struct Row {
        const char* name;
        double x;
        double y;
    };
    for (const Row& row :
         {Row{"XScaled", 2, 1}, Row{"YScaled", 1, 0.5}, Row{"BothScaled", 2, 0.5}}) {
        SCOPED_TRACE(row.name);
        Chart1Window window;
        TLineSeries& series = *window.Series1;
        series.XValues()->SetMultiplier(row.x);
        series.YValues()->SetMultiplier(row.y);
        // The first point, and later ones arriving in order whether scaled or not.
        series.AddXY(3, 4);
        series.AddXY(10, 10);
        series.AddXY(30, -2);
        EXPECT_EQ(Xs(series), (std::vector<double>{3 * row.x, 10 * row.x, 30 * row.x}));
        EXPECT_EQ(series.YValue(1), 10 * row.y);
        EXPECT_EQ(series.MaxXValue(), 30 * row.x);
        EXPECT_EQ(series.MinYValue(), -2 * row.y);
        EXPECT_EQ(series.MaxYValue(), 10 * row.y);
        // Added without a colour, a point gets the default one.
        EXPECT_EQ(series.ValueColor(0), clDefaultPointColor);
    }
}

TEST(LineSeries, ExtentsCoverTheFiniteValuesOnly) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        std::vector<std::pair<double, double>> points;
        bool gaps;
        double minX, maxX, minY, maxY;
    };
    // A point with one bad coordinate drops out whole. In MissingXLast the y of 50 does not raise
    // the maximum, which stays 2, and in InfiniteValueFirst the x of 0 does not count, so the
    // least x is 1. An infinite value makes a gap just as NaN does.
    const Row rows[] = {
        {"InOrder", {{0, 5}, {1, 9}, {2, -3}, {2, 4}}, false, 0, 2, -3, 9},
        {"OutOfOrder", {{4, 1}, {1, 2}, {9, 0}}, false, 1, 9, 0, 2},
        {"MissingValueBetween", {{0, 1}, {1, NaN}, {2, 7}, {3, -2}}, true, 0, 3, -2, 7},
        {"InfiniteValueFirst", {{0, Infinity}, {1, 3}, {2, 4}}, true, 1, 2, 3, 4},
        {"MissingXLast", {{0, 1}, {1, 2}, {NaN, 50}}, true, 0, 1, 1, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Chart1Window window;
        TLineSeries& series = *window.Series1;
        for (const auto& [x, y] : row.points) {
            series.AddXY(x, y, QString(), LoadedPointColor);
        }
        EXPECT_EQ(series.HasGaps(), row.gaps);
        ASSERT_TRUE(series.HasExtents());
        EXPECT_EQ(series.MinXValue(), row.minX);
        EXPECT_EQ(series.MaxXValue(), row.maxX);
        EXPECT_EQ(series.MinYValue(), row.minY);
        EXPECT_EQ(series.MaxYValue(), row.maxY);
    }
}

// The first addition settles where the y values live; the 9999 after it exactly fill the reserve,
// and none may move them.
TEST(LineSeries, ReservedRoomTakesAllAppendsInPlace) {
    Chart1Window window;
    TLineSeries& series = *window.Series1;
    series.Reserve(10000);
    series.AddXY(0, 0);
    const void* const first = series.Data().Y.Address();
    for (int i = 1; i < 10000; ++i) {
        series.AddXY(i, i);
    }
    EXPECT_EQ(series.Data().Y.Address(), first);
    EXPECT_EQ(series.Count(), 10000);
}

// A series with room made and no point yet: its first point and those after
// it, which the inline path takes while there is room, keep their colour.
// Black is 0, the colour that path would take while no run exists.
TEST(LineSeries, PointsIntoTheRoomOfAnEmptySeriesKeepTheirColour) {
    Chart1Window window;
    // Series2 draws its line, two pixels wide, and no markers.
    TLineSeries& series = *window.Chart->Series(1);
    series.Reserve(4);
    series.AddXY(0, 5, QString(), clBlack);
    ASSERT_EQ(series.Count(), 1);
    EXPECT_EQ(series.ValueColor(0), clBlack);
    // Into the room and one beyond it.
    const std::vector<double> ys = {5, 7, 6, 9, 8};
    for (std::size_t i = 1; i < ys.size(); ++i) {
        EXPECT_EQ(series.AddXY(static_cast<double>(i), ys[i], QString(), clBlack),
                  static_cast<int>(i));
    }
    ASSERT_EQ(series.Count(), static_cast<int>(ys.size()));
    for (int i = 0; i < series.Count(); ++i) {
        EXPECT_EQ(series.YValue(i), ys[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(series.ValueColor(i), clBlack) << i;
    }
    const QImage image = Grab(*window.Chart);
    const ChartTransform view = window.Chart->Transform();
    for (std::size_t i = 1; i < ys.size(); ++i) {
        // The middle of a segment lies on the line between its two points: for i = 1 that is x =
        // 0.5 and y = 6. The colour is thus checked as painted, not just as stored.
        const double x = static_cast<double>(i) - 0.5;
        EXPECT_EQ(PixelAt(image, view.PlotToPixels(x, (ys[i - 1] + ys[i]) / 2)), QColor(Qt::black))
            << "the segment into point " << i;
    }
}

// A fixed walk in steps of -20 to 20, starting 10980, 10966, 10958. The steps of 41 neighbours add
// up to 0, so it returns to 11000 again and again and cannot overflow, however long it is.
std::vector<std::int32_t> Walk(std::size_t count) {
    std::vector<std::int32_t> values;
    values.reserve(count);
    std::int32_t at = 11000;
    for (std::size_t i = 0; i < count; ++i) {
        at += static_cast<std::int32_t>((i * 7919) % 41) - 20;
        values.push_back(at);
    }
    return values;
}

// Every change leaves the summaries describing the points as a fresh build
// over them would, or leaves none: a load, a sort and a clear at their end,
// a batch of additions once the chart paints, which is its end.
TEST(LineSeries, SummariesDescribeThePointsAtTheEndOfEachChange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Continues the 1000 points of the first load with 2000 more in order, x from 1000 to 2999. An
    // offset of 0.5 makes each y fractional, which whole 32-bit values cannot hold.
    const auto append = [](TLineSeries& series, double yOffset, TColor color) {
        for (int i = 1000; i < 3000; ++i) {
            series.AddXY(i, (i * 13) % 101 + yOffset, QString(), color);
        }
    };
    struct Row {
        const char* name;
        std::function<void(TLineSeries&)> change;
        bool atOnce;     // summaries right after the change
        bool afterPaint; // after the chart's next paint
    };
    const Row rows[] = {
        {"Load", [](TLineSeries& s) { s.ReplaceWithValues(Walk(3000), LoadedPointColor); }, true,
         true},
        {"ScaledLoad",
         [](TLineSeries& s) {
             s.YValues()->SetMultiplier(0.5);
             s.ReplaceWithValues(Walk(3000), LoadedPointColor);
         },
         true, true},
        {"AppendsIntoRoom",
         [&append](TLineSeries& s) {
             s.Reserve(4000);
             append(s, 0, LoadedPointColor);
         },
         false, true},
        {"AppendsInTwoColours",
         [&append](TLineSeries& s) {
             append(s, 0, clRed);
             s.AddXY(3000, 1, QString(), LoadedPointColor);
         },
         false, true},
        {"WideAppends", [&append](TLineSeries& s) { append(s, 0.5, LoadedPointColor); }, false,
         true},
        {"Insert", [](TLineSeries& s) { s.AddXY(500.5, -7, QString(), LoadedPointColor); }, false,
         true},
        {"Sort",
         [](TLineSeries& s) {
             // Without an order the -5 stays at the end, out of place; asking for ascending order
             // then sorts it to the front, and the summaries must follow at once. OutOfOrder stops
             // before that step and so may have none, even after a paint.
             s.XValues()->SetOrder(TChartValueList::loNone);
             s.AddXY(-5, 3, QString(), clRed);
             s.XValues()->SetOrder(TChartValueList::loAscending);
         },
         true, true},
        {"OutOfOrder",
         [](TLineSeries& s) {
             s.XValues()->SetOrder(TChartValueList::loNone);
             s.AddXY(-5, 3, QString(), clRed);
         },
         false, false},
        {"Gap", [nan](TLineSeries& s) { s.AddXY(1000, nan); }, false, false},
        {"Clear", [](TLineSeries& s) { s.Clear(); }, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Chart1Window window;
        TLineSeries& series = *window.Series1;
        series.ReplaceWithValues(Walk(1000), LoadedPointColor);
        // The change must start from a series that has summaries, or a change that forgets to drop
        // or renew them would go unnoticed.
        ASSERT_NE(series.Data().Pyramid, nullptr) << "the first load";

        row.change(series);
        // Presence and content are checked apart, because the comparison reports nothing when
        // there are no summaries.
        EXPECT_EQ(series.Data().Pyramid != nullptr, row.atOnce);
        EXPECT_EQ(SummaryDifference(series.Data()), "");
        // Used for its paint, which ends a batch of additions; the image itself is not needed.
        Grab(*window.Chart);
        EXPECT_EQ(series.Data().Pyramid != nullptr, row.afterPaint);
        EXPECT_EQ(SummaryDifference(series.Data()), "");
    }
}

// A value list longer than a series can index must fail before the old
// points go, not wrap round to a negative count and load half of it.
TEST(LineSeries, RoomForMorePointsThanASeriesHoldsIsRefusedWithTheSeriesUnchanged) {
    Chart1Window window;
    TLineSeries& series = *window.Series1;
    series.AddXY(0, 5);
    series.AddXY(1, 7);
    constexpr auto most = static_cast<std::size_t>(std::numeric_limits<int>::max());
    // One more than the largest int, 2147483648. Asking for room is enough to meet the limit, so
    // the test needs no list of that length.
    ExpectThrowMessage<Exception>([&] { series.Reserve(most + 1); },
                                  "Too many points in one series");
    EXPECT_EQ(series.Count(), 2);
    EXPECT_EQ(series.YValue(1), 7);
}

TEST(LineSeries, ADeletedSeriesLeavesTheChartsList) {
    Chart1Window window;
    window.Chart->Series(2)->deleteLater();
    // Carries out the pending deletion at once, without running an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(window.Chart->SeriesCount(), 5);
    // The fourth series has moved up into the place of the deleted third, so the rest keep their
    // order.
    EXPECT_EQ(window.Chart->Series(2)->objectName(), QStringLiteral("Series4"));
    // Painting walks the list; a stale entry would be read after its death.
    EXPECT_FALSE(Grab(*window.Chart).isNull());
}

// Builds a chart and its series through the registered factories alone, as a stored description
// would name them, and then gives each factory a parent of the wrong kind.
TEST(ChartClasses, FactoriesCheckTheirParentAndKeepTheDescriptionOrder) {
    ClassRegistry classes;
    RegisterChartClasses(classes);
    const ClassRegistry::Factory* const makeChart = classes.Find(QStringLiteral("TChart"));
    const ClassRegistry::Factory* const makeSeries = classes.Find(QStringLiteral("TLineSeries"));
    ASSERT_NE(makeChart, nullptr);
    ASSERT_NE(makeSeries, nullptr);

    QWidget window;
    QObject notAWidget;
    // The window becomes the chart's parent and deletes it at the end, so the test does not.
    auto* const chart = qobject_cast<TChart*>((*makeChart)(window));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->parentWidget(), &window);

    std::vector<QObject*> made;
    made.reserve(3);
    for (int i = 0; i < 3; ++i) {
        made.push_back((*makeSeries)(*chart));
    }
    ASSERT_EQ(chart->SeriesCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // Series are listed in the order they were made, which is what positions in the chart
        // refer to.
        EXPECT_EQ(chart->Series(i), made[static_cast<std::size_t>(i)]);
    }

    struct Row {
        const char* name;
        const ClassRegistry::Factory* factory;
        QObject* parent;
        const char* message;
    };
    // Each message names the class of the parent that was refused: a plain QObject for the chart,
    // a QWidget that is no chart for the series.
    const Row rows[] = {
        {"ChartOutsideAWidget", makeChart, &notAWidget,
         "TChart must be placed on a window control, not on a QObject"},
        {"SeriesOutsideAChart", makeSeries, &window,
         "TLineSeries must belong to a TChart, not to a QWidget"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            (*row.factory)(*row.parent);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& error) {
            EXPECT_STREQ(error.what(), row.message);
        }
    }
    // The refused series must not have been entered in the chart's list on the way.
    EXPECT_EQ(chart->SeriesCount(), 3);
}

} // namespace
