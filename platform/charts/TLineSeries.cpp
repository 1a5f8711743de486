#include "platform/charts/TLineSeries.h"

#include "platform/charts/density/LineDecimation.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/HugePages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <utility>

namespace {

// Indices and counts of points are ints.
constexpr const char* TooManyPoints = "Too many points in one series";

template <class Values> void Permute(Values& values, const std::vector<std::size_t>& order) {
    if (values.empty()) {
        return;
    }
    Values sorted;
    sorted.reserve(values.size());
    for (const std::size_t from : order) {
        sorted.push_back(std::move(values[from]));
    }
    values = std::move(sorted);
}

// Takes a series' reports while its new points are made, so that the chart
// hears of them only once they are all in.
class DetachedOwner final : public SeriesOwner {
public:
    explicit DetachedOwner(SeriesOwner& owner) : owner_(&owner) {}
    void SeriesCleared() override {}
    void SeriesDestroyed(const TLineSeries* /*series*/) override {}
    TChart& OwnerChart() override { return owner_->OwnerChart(); }

protected:
    void ChangePending() override {}

private:
    SeriesOwner* owner_;
};

} // namespace

TLineSeries::TLineSeries(QObject* parent, SeriesOwner& owner)
    : QObject(parent), owner_(&owner), linePen_(new TPen(this, clBlack, 1)),
      pointer_(new TSeriesPointer(this)), marks_(new TSeriesMarks(this)),
      xValues_(new TChartValueList(this, QStringLiteral("X"), TChartValueList::loAscending)),
      yValues_(new TChartValueList(this, QStringLiteral("Y"), TChartValueList::loNone)) {
    const auto repaint = [this] {
        Changed();
    };
    connect(linePen_, &TPen::Changed, this, repaint);
    connect(pointer_, &TSeriesPointer::Changed, this, repaint);
    connect(marks_, &TSeriesMarks::Changed, this, repaint);
    const auto values = [this] {
        UpdatePlainAppends();
        Changed();
    };
    connect(xValues_, &TChartValueList::Changed, this, values);
    connect(yValues_, &TChartValueList::Changed, this, values);
    connect(xValues_, &TChartValueList::OrderChanged, this, [this] { SortByX(); });
    UpdatePlainAppends();
}

TLineSeries::~TLineSeries() {
    owner_->SeriesDestroyed(this);
}

void TLineSeries::SetSeriesColor(TColor color) {
    seriesColor_ = color;
    Changed();
}

void TLineSeries::SetTitle(const QString& title) {
    title_ = title;
    Changed();
}

void TLineSeries::SetActive(bool active) {
    active_ = active;
    Changed();
}

void TLineSeries::Clear() {
    points_.Clear();
    UpdatePlainAppends();
    owner_->SeriesCleared();
}

void TLineSeries::ReplaceWithValues(std::vector<std::int32_t>&& values, TColor color) {
    if (values.size() > static_cast<std::size_t>(INT_MAX)) {
        throw Exception(TooManyPoints);
    }
    const bool indexOrder = xValues_->Order() != TChartValueList::loDescending;
    if (!indexOrder || xValues_->Multiplier() != 1 || yValues_->Multiplier() != 1) {
        ReplaceByAdding(values, color);
        return;
    }
    const std::size_t count = values.size();
    // Points at x = index with whole y are what the compact form holds: the
    // list becomes the y values as it is.
    points_.TakeValues(std::move(values), color.Value);
    ReportReplaced(count);
}

void TLineSeries::ReplaceByAdding(const std::vector<std::int32_t>& values, TColor color) {
    // The new points are added in place of the old, which wait aside until
    // they are all in: should an allocation fail on the way, the old come
    // back as they were. The chart hears of nothing before the end.
    DetachedOwner detached(*owner_);
    SeriesOwner* const owner = std::exchange(owner_, &detached);
    SeriesPoints old = std::exchange(points_, SeriesPoints());
    UpdatePlainAppends();
    const std::size_t count = values.size();
    const bool backwards = AddedBackwards(count);
    try {
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = backwards ? count - 1 - k : k;
            AddXY(static_cast<double>(i), static_cast<double>(values[i]), QString(), color);
        }
    } catch (...) {
        points_ = std::move(old);
        owner_ = owner;
        UpdatePlainAppends();
        throw;
    }
    owner_ = owner;
    old = SeriesPoints();
    points_.UpdateSummaries();
    ReportReplaced(count);
}

bool TLineSeries::AddedBackwards(std::size_t count) const {
    // When every x lies on the wrong side of the one before for the order,
    // each point added goes in front of all the others and moves them.
    // Added from the last, each goes to the end instead, at the same place.
    const auto order = xValues_->Order();
    if (count < 2 || order == TChartValueList::loNone) {
        return false;
    }
    const double multiplier = xValues_->Multiplier();
    double before = 0 * multiplier;
    for (std::size_t i = 1; i < count; ++i) {
        const double x = static_cast<double>(i) * multiplier;
        if (order == TChartValueList::loAscending ? !(x < before) : !(x > before)) {
            return false;
        }
        before = x;
    }
    return true;
}

void TLineSeries::ReportReplaced(std::size_t count) {
    UpdatePlainAppends();
    // As Clear and the first AddXY after it report.
    owner_->SeriesCleared();
    if (count != 0) {
        Changed();
    }
}

double TLineSeries::XAt(std::size_t index) const {
    return points_.XStored ? points_.X[index] : static_cast<double>(index);
}

double TLineSeries::YAt(std::size_t index) const {
    return points_.YWide ? points_.YDoubles[index] : static_cast<double>(points_.YWhole[index]);
}

void TLineSeries::StoreX(std::size_t room) {
    std::vector<double> x;
    x.reserve(room);
    for (std::size_t i = 0; i < Size(); ++i) {
        x.push_back(static_cast<double>(i));
    }
    points_.X = std::move(x);
    points_.XStored = true;
}

void TLineSeries::WidenY(std::size_t room) {
    std::vector<double> wide;
    wide.reserve(std::max(room, points_.YWhole.capacity()));
    wide.assign(points_.YWhole.begin(), points_.YWhole.end());
    points_.YDoubles = std::move(wide);
    points_.YWhole = {};
    points_.YWide = true;
}

std::vector<std::uint32_t> TLineSeries::PointColors() const {
    std::vector<std::uint32_t> colors;
    colors.reserve(Size());
    const ColorView view = points_.Colors();
    for (std::size_t i = 0; i < Size(); ++i) {
        colors.push_back(view[i]);
    }
    return colors;
}

void TLineSeries::SetPointColors(const std::vector<std::uint32_t>& colors) {
    std::vector<ColorRun> runs;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        if (runs.empty() || runs.back().Color != colors[i]) {
            runs.push_back({i, colors[i]});
        }
    }
    points_.ColorRuns = std::move(runs);
}

void TLineSeries::InsertColor(std::size_t position, std::uint32_t color) {
    // The run that holds the point now at `position`.
    auto run = std::upper_bound(points_.ColorRuns.begin(), points_.ColorRuns.end(), position,
                                [](std::size_t at, const ColorRun& r) { return at < r.First; }) -
               1;
    auto shiftFrom = run + 1; // runs whose points all move up by one
    if (run->Color != color) {
        if (run->First == position && run != points_.ColorRuns.begin() &&
            (run - 1)->Color == color) {
            // The new point ends the run before.
            shiftFrom = run;
        } else if (run->First == position) {
            run = points_.ColorRuns.insert(run, {position, color});
            shiftFrom = run + 1;
        } else {
            // Splits the run in two around the new point.
            const std::uint32_t split = run->Color;
            run = points_.ColorRuns.insert(run + 1, {{position, color}, {position, split}});
            shiftFrom = run + 1;
        }
    }
    for (auto later = shiftFrom; later != points_.ColorRuns.end(); ++later) {
        ++later->First;
    }
}

int TLineSeries::AddXYAnywhere(double x, double y, const QString& label, TColor color) {
    // Closed until the point is in: should an allocation below fail, the
    // inline path must not write into storage this one has replaced.
    appendRoom_ = 0;
    const std::size_t count = Size();
    if (count >= static_cast<std::size_t>(INT_MAX)) {
        throw Exception(TooManyPoints);
    }
    x *= xValues_->Multiplier();
    y *= yValues_->Multiplier();
    const auto order = xValues_->Order();
    const double lastX = count != 0 ? XAt(count - 1) : 0;
    const bool atEnd = count == 0 || order == TChartValueList::loNone ||
                       (order == TChartValueList::loAscending ? !(x < lastX) : !(x > lastX));
    // Every allocation comes first, so that running out of memory leaves the
    // points as they were.
    const std::size_t room = std::max<std::size_t>(count + 1, 2 * count);
    const bool xIsIndex = atEnd && x == static_cast<double>(count) && !std::signbit(x);
    if (!points_.XStored && !xIsIndex) {
        StoreX(room);
    }
    if (!points_.YWide && !WholeInt32(y)) {
        WidenY(room);
    }
    const auto makeRoom = [room](auto& values) {
        if (values.size() == values.capacity()) {
            values.reserve(room);
        }
    };
    if (points_.XStored) {
        makeRoom(points_.X);
    }
    if (points_.YWide) {
        makeRoom(points_.YDoubles);
    } else {
        makeRoom(points_.YWhole);
    }
    points_.ColorRuns.reserve(points_.ColorRuns.size() + 2);
    if (!label.isEmpty() && !points_.Labelled) {
        points_.Labels.resize(count);
        points_.Labelled = true;
    }
    if (points_.Labelled) {
        makeRoom(points_.Labels);
    }

    std::size_t position = count;
    if (atEnd) {
        if (count != 0 && !(x >= lastX)) {
            points_.XAscending = false;
        }
    } else {
        // A point that would break the order goes after the last point with
        // the same x, which costs a search and a move of the points after it.
        std::size_t low = 0;
        std::size_t high = count;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            const double at = XAt(middle);
            if (order == TChartValueList::loAscending ? !(x < at) : !(x > at)) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        position = low;
        points_.XAscending = order == TChartValueList::loAscending && points_.XAscending;
        points_.Summaries.Invalidate();
    }
    const auto at = [position](auto& values) {
        return values.begin() + static_cast<std::ptrdiff_t>(position);
    };
    if (points_.XStored) {
        points_.X.insert(at(points_.X), x);
    }
    if (points_.YWide) {
        points_.YDoubles.insert(at(points_.YDoubles), y);
    } else {
        points_.YWhole.insert(at(points_.YWhole), static_cast<std::int32_t>(y));
    }
    if (position == count) {
        if (points_.ColorRuns.empty() || points_.ColorRuns.back().Color != color.Value) {
            points_.ColorRuns.push_back({count, color.Value});
        }
    } else {
        InsertColor(position, color.Value);
    }
    if (points_.Labelled) {
        points_.Labels.insert(at(points_.Labels), label);
    }
    if (std::isfinite(x) && std::isfinite(y)) {
        points_.Extents.Take(x, y);
    } else {
        points_.HasGaps = true;
    }
    UpdatePlainAppends();
    Changed();
    return static_cast<int>(position);
}

void TLineSeries::Reserve(std::size_t count) {
    if (count > static_cast<std::size_t>(INT_MAX)) {
        throw Exception(TooManyPoints);
    }
    if (count == 0) {
        return;
    }
    const std::size_t size = count;
    const auto reserve = [size](auto& values) {
        if (size > values.capacity()) {
            values.reserve(size);
            MapForWriting(values.data(), values.capacity() * sizeof(*values.data()));
        }
    };
    // The compact form first: a series goes back to it when cleared. Its
    // room has its pages mapped as it is made.
    points_.YWhole.reserve(size);
    if (points_.ColorRuns.capacity() < 2) {
        points_.ColorRuns.reserve(2);
    }
    if (points_.YWide) {
        reserve(points_.YDoubles);
    }
    if (points_.XStored) {
        reserve(points_.X);
    }
    if (points_.Labelled) {
        points_.Labels.reserve(size);
    }
    UpdateAppendRoom();
}

int TLineSeries::Count() const {
    return static_cast<int>(Size());
}

void TLineSeries::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) {
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    }
}

double TLineSeries::XValue(int index) const {
    CheckIndex(index);
    return XAt(static_cast<std::size_t>(index));
}

double TLineSeries::YValue(int index) const {
    CheckIndex(index);
    return YAt(static_cast<std::size_t>(index));
}

TColor TLineSeries::ValueColor(int index) const {
    CheckIndex(index);
    return TColor{points_.Colors()[static_cast<std::size_t>(index)]};
}

QString TLineSeries::Label(int index) const {
    CheckIndex(index);
    return points_.Labelled ? points_.Labels[static_cast<std::size_t>(index)] : QString();
}

SeriesData TLineSeries::Data() const {
    const YView y = points_.YValues();
    return SeriesData{points_.XValues(),
                      y,
                      points_.Colors(),
                      seriesColor_.Value,
                      points_.Summarized() ? points_.Summaries.Pyramid(y) : nullptr,
                      points_.XAscending && !points_.HasGaps};
}

void TLineSeries::UpdatePlainAppends() {
    plainAppends_ = !points_.Labelled && !points_.HasGaps &&
                    xValues_->Order() == TChartValueList::loAscending &&
                    xValues_->Multiplier() == 1 && yValues_->Multiplier() == 1;
    compactAppends_ = plainAppends_ && !points_.XStored && !points_.YWide && Size() != 0;
    appendColor_ = points_.ColorRuns.empty() ? 0 : points_.ColorRuns.back().Color;
    UpdateAppendRoom();
}

void TLineSeries::UpdateAppendRoom() {
    appendX_ =
        compactAppends_ ? static_cast<double>(Size()) : std::numeric_limits<double>::quiet_NaN();
    appendRoom_ = compactAppends_
                      ? std::min(points_.YWhole.capacity(), static_cast<std::size_t>(INT_MAX))
                      : 0;
}

void TLineSeries::Changed() {
    owner_->SeriesChanged();
}

void TLineSeries::SortByX() {
    appendRoom_ = 0; // reopened when the points are in their new order
    const auto order = xValues_->Order();
    // Points at their index are in ascending order already.
    const bool sorted = !points_.XStored && order == TChartValueList::loAscending;
    if (order != TChartValueList::loNone && Size() > 1 && !sorted) {
        std::vector<std::size_t> permutation(Size());
        std::iota(permutation.begin(), permutation.end(), std::size_t{0});
        const auto byX = [this, order](std::size_t a, std::size_t b) {
            return order == TChartValueList::loAscending ? XAt(a) < XAt(b) : XAt(a) > XAt(b);
        };
        std::stable_sort(permutation.begin(), permutation.end(), byX);
        std::vector<std::uint32_t> colors = PointColors();
        if (!points_.XStored) {
            StoreX(Size());
        }
        Permute(points_.X, permutation);
        Permute(points_.YWhole, permutation);
        Permute(points_.YDoubles, permutation);
        Permute(colors, permutation);
        Permute(points_.Labels, permutation);
        SetPointColors(colors);
    }
    points_.XAscending = true;
    for (std::size_t i = 1; i < Size() && points_.XAscending; ++i) {
        points_.XAscending = !(XAt(i) < XAt(i - 1));
    }
    UpdatePlainAppends();
    points_.Summaries.Invalidate();
    points_.UpdateSummaries();
    Changed();
}
