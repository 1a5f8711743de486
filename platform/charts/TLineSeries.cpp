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

void TLineSeries::ResetPoints() noexcept {
    // Fresh vectors, not `= {}`, which would keep the old ones' memory.
    xStored_ = false;
    x_ = std::vector<double>();
    yWide_ = false;
    yDoubles_ = std::vector<double>();
    colorRuns_.clear();
    labels_ = std::vector<QString>();
    labelled_ = false;
    hasExtents_ = false;
    extentsCount_ = 0;
    xAscending_ = true;
    hasGaps_ = false;
    summaries_.Clear();
}

// The points and all that is kept with them, moved out of the series whole.
struct TLineSeries::Points {
    bool xStored;
    std::vector<double> x;
    bool yWide;
    WholeValues yWhole;
    std::vector<double> yDoubles;
    std::vector<ColorRun> colorRuns;
    std::vector<QString> labels;
    bool labelled;
    bool hasExtents;
    std::size_t extentsCount;
    double minX;
    double maxX;
    double minY;
    double maxY;
    bool xAscending;
    bool hasGaps;
    SeriesSummaries summaries;
};

TLineSeries::Points TLineSeries::TakePoints() noexcept {
    Points points{xStored_,
                  std::move(x_),
                  yWide_,
                  std::move(yWhole_),
                  std::move(yDoubles_),
                  std::move(colorRuns_),
                  std::move(labels_),
                  labelled_,
                  hasExtents_,
                  extentsCount_,
                  minX_,
                  maxX_,
                  minY_,
                  maxY_,
                  xAscending_,
                  hasGaps_,
                  std::move(summaries_)};
    ResetPoints();
    return points;
}

void TLineSeries::PutPoints(Points&& points) noexcept {
    xStored_ = points.xStored;
    x_ = std::move(points.x);
    yWide_ = points.yWide;
    yWhole_ = std::move(points.yWhole);
    yDoubles_ = std::move(points.yDoubles);
    colorRuns_ = std::move(points.colorRuns);
    labels_ = std::move(points.labels);
    labelled_ = points.labelled;
    hasExtents_ = points.hasExtents;
    extentsCount_ = points.extentsCount;
    minX_ = points.minX;
    maxX_ = points.maxX;
    minY_ = points.minY;
    maxY_ = points.maxY;
    xAscending_ = points.xAscending;
    hasGaps_ = points.hasGaps;
    summaries_ = std::move(points.summaries);
}

void TLineSeries::Clear() {
    ResetPoints();
    // The whole-number room stays: Reserve may have made it for what comes next.
    yWhole_.clear();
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
    // The one run's room, made while the old points still stand; nothing
    // after it allocates.
    if (count != 0 && colorRuns_.capacity() == 0) {
        colorRuns_.reserve(1);
    }
    ResetPoints();
    // Points at x = index with whole y are what the compact form holds: the
    // list becomes the y values as it is, and the series' old room goes.
    yWhole_ = WholeValues(std::move(values));
    if (count != 0) {
        colorRuns_.push_back({0, color.Value});
    }
    ReportReplaced(count);
}

void TLineSeries::ReplaceByAdding(const std::vector<std::int32_t>& values, TColor color) {
    // The new points are added in place of the old, which wait aside until
    // they are all in: should an allocation fail on the way, the old come
    // back as they were. The chart hears of nothing before the end.
    DetachedOwner detached(*owner_);
    SeriesOwner* const owner = std::exchange(owner_, &detached);
    Points old = TakePoints();
    UpdatePlainAppends();
    const std::size_t count = values.size();
    const bool backwards = AddedBackwards(count);
    try {
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = backwards ? count - 1 - k : k;
            AddXY(static_cast<double>(i), static_cast<double>(values[i]), QString(), color);
        }
    } catch (...) {
        PutPoints(std::move(old));
        owner_ = owner;
        UpdatePlainAppends();
        throw;
    }
    owner_ = owner;
    summaries_.Clear();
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
    return xStored_ ? x_[index] : static_cast<double>(index);
}

double TLineSeries::YAt(std::size_t index) const {
    return yWide_ ? yDoubles_[index] : static_cast<double>(yWhole_[index]);
}

void TLineSeries::StoreX(std::size_t room) {
    std::vector<double> x;
    x.reserve(room);
    for (std::size_t i = 0; i < Size(); ++i) {
        x.push_back(static_cast<double>(i));
    }
    x_ = std::move(x);
    xStored_ = true;
}

void TLineSeries::WidenY(std::size_t room) {
    std::vector<double> wide;
    wide.reserve(std::max(room, yWhole_.capacity()));
    wide.assign(yWhole_.begin(), yWhole_.end());
    yDoubles_ = std::move(wide);
    yWhole_ = {};
    yWide_ = true;
}

std::vector<std::uint32_t> TLineSeries::PointColors() const {
    std::vector<std::uint32_t> colors;
    colors.reserve(Size());
    const ColorView view(colorRuns_, Size());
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
    colorRuns_ = std::move(runs);
}

void TLineSeries::InsertColor(std::size_t position, std::uint32_t color) {
    // The run that holds the point now at `position`.
    auto run = std::upper_bound(colorRuns_.begin(), colorRuns_.end(), position,
                                [](std::size_t at, const ColorRun& r) { return at < r.First; }) -
               1;
    auto shiftFrom = run + 1; // runs whose points all move up by one
    if (run->Color != color) {
        if (run->First == position && run != colorRuns_.begin() && (run - 1)->Color == color) {
            // The new point ends the run before.
            shiftFrom = run;
        } else if (run->First == position) {
            run = colorRuns_.insert(run, {position, color});
            shiftFrom = run + 1;
        } else {
            // Splits the run in two around the new point.
            const std::uint32_t split = run->Color;
            run = colorRuns_.insert(run + 1, {{position, color}, {position, split}});
            shiftFrom = run + 1;
        }
    }
    for (auto later = shiftFrom; later != colorRuns_.end(); ++later) {
        ++later->First;
    }
}

int TLineSeries::AddXYAnywhere(double x, double y, const QString& label, TColor color) {
    // Closed until the point is in: should an allocation below fail, the
    // inline path must not write into storage this one has replaced.
    appendRoom_ = 0;
    // Points may move below: the extents must cover every point first.
    CatchUpExtents();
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
    if (!xStored_ && !xIsIndex) {
        StoreX(room);
    }
    if (!yWide_ && !WholeInt32(y)) {
        WidenY(room);
    }
    const auto makeRoom = [room](auto& values) {
        if (values.size() == values.capacity()) {
            values.reserve(room);
        }
    };
    if (xStored_) {
        makeRoom(x_);
    }
    if (yWide_) {
        makeRoom(yDoubles_);
    } else {
        makeRoom(yWhole_);
    }
    colorRuns_.reserve(colorRuns_.size() + 2);
    if (!label.isEmpty() && !labelled_) {
        labels_.resize(count);
        labelled_ = true;
    }
    if (labelled_) {
        makeRoom(labels_);
    }

    std::size_t position = count;
    if (atEnd) {
        if (count != 0 && !(x >= lastX)) {
            xAscending_ = false;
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
        xAscending_ = order == TChartValueList::loAscending && xAscending_;
        SummariesStale();
    }
    const auto at = [position](auto& values) {
        return values.begin() + static_cast<std::ptrdiff_t>(position);
    };
    if (xStored_) {
        x_.insert(at(x_), x);
    }
    if (yWide_) {
        yDoubles_.insert(at(yDoubles_), y);
    } else {
        yWhole_.insert(at(yWhole_), static_cast<std::int32_t>(y));
    }
    if (position == count) {
        if (colorRuns_.empty() || colorRuns_.back().Color != color.Value) {
            colorRuns_.push_back({count, color.Value});
        }
    } else {
        InsertColor(position, color.Value);
    }
    if (labelled_) {
        labels_.insert(at(labels_), label);
    }
    if (std::isfinite(x) && std::isfinite(y)) {
        UpdateExtents(x, y);
    } else {
        hasGaps_ = true;
    }
    extentsCount_ = Size();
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
    yWhole_.reserve(size);
    if (colorRuns_.capacity() < 2) {
        colorRuns_.reserve(2);
    }
    if (yWide_) {
        reserve(yDoubles_);
    }
    if (xStored_) {
        reserve(x_);
    }
    if (labelled_) {
        labels_.reserve(size);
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
    return TColor{ColorView(colorRuns_, Size())[static_cast<std::size_t>(index)]};
}

QString TLineSeries::Label(int index) const {
    CheckIndex(index);
    return labelled_ ? labels_[static_cast<std::size_t>(index)] : QString();
}

SeriesData TLineSeries::Data() const {
    const XView x = xStored_ ? XView(x_) : XView::Implicit(Size());
    const YView y = yWide_ ? YView(yDoubles_) : YView(yWhole_);
    const ColorView colors(colorRuns_, Size());
    return SeriesData{x,
                      y,
                      colors,
                      seriesColor_.Value,
                      hasGaps_ ? nullptr : summaries_.Pyramid(y),
                      xAscending_ && !hasGaps_};
}

void TLineSeries::UpdateSummaries() {
    // The summaries cannot take NaN: a series with gaps is drawn point by point.
    if (hasGaps_) {
        return;
    }
    const SeriesData data = Data();
    summaries_.Update(data.Y, data.Colors);
}

void TLineSeries::UpdatePlainAppends() {
    plainAppends_ = !labelled_ && !hasGaps_ && xValues_->Order() == TChartValueList::loAscending &&
                    xValues_->Multiplier() == 1 && yValues_->Multiplier() == 1;
    compactAppends_ = plainAppends_ && !xStored_ && !yWide_ && Size() != 0;
    appendColor_ = colorRuns_.empty() ? 0 : colorRuns_.back().Color;
    UpdateAppendRoom();
}

void TLineSeries::UpdateAppendRoom() {
    appendX_ =
        compactAppends_ ? static_cast<double>(Size()) : std::numeric_limits<double>::quiet_NaN();
    appendRoom_ =
        compactAppends_ ? std::min(yWhole_.capacity(), static_cast<std::size_t>(INT_MAX)) : 0;
}

void TLineSeries::SummariesStale() {
    summaries_.Invalidate();
}

void TLineSeries::Reordered() {
    SummariesStale();
    Changed();
}

void TLineSeries::Changed() {
    owner_->SeriesChanged();
}

void TLineSeries::ExtendExtents() const {
    // The points not yet counted are whole y at x = index, appended after a
    // first point or taken over from a list.
    const std::size_t from = extentsCount_;
    const std::size_t to = Size();
    std::int32_t low = yWhole_[from];
    std::int32_t high = low;
    for (std::size_t i = from + 1; i < to; ++i) {
        low = std::min(low, yWhole_[i]);
        high = std::max(high, yWhole_[i]);
    }
    UpdateExtents(static_cast<double>(from), low);
    UpdateExtents(static_cast<double>(to - 1), high);
    extentsCount_ = to;
}

void TLineSeries::UpdateExtents(double x, double y) const {
    if (!hasExtents_) {
        minX_ = maxX_ = x;
        minY_ = maxY_ = y;
        hasExtents_ = true;
        return;
    }
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x);
    minY_ = std::min(minY_, y);
    maxY_ = std::max(maxY_, y);
}

void TLineSeries::SortByX() {
    appendRoom_ = 0; // reopened when the points are in their new order
    CatchUpExtents();
    const auto order = xValues_->Order();
    // Points at their index are in ascending order already.
    const bool sorted = !xStored_ && order == TChartValueList::loAscending;
    if (order != TChartValueList::loNone && Size() > 1 && !sorted) {
        std::vector<std::size_t> permutation(Size());
        std::iota(permutation.begin(), permutation.end(), std::size_t{0});
        const auto byX = [this, order](std::size_t a, std::size_t b) {
            return order == TChartValueList::loAscending ? XAt(a) < XAt(b) : XAt(a) > XAt(b);
        };
        std::stable_sort(permutation.begin(), permutation.end(), byX);
        std::vector<std::uint32_t> colors = PointColors();
        if (!xStored_) {
            StoreX(Size());
        }
        Permute(x_, permutation);
        Permute(yWhole_, permutation);
        Permute(yDoubles_, permutation);
        Permute(colors, permutation);
        Permute(labels_, permutation);
        SetPointColors(colors);
    }
    xAscending_ = true;
    for (std::size_t i = 1; i < Size() && xAscending_; ++i) {
        xAscending_ = !(XAt(i) < XAt(i - 1));
    }
    UpdatePlainAppends();
    Reordered();
}
