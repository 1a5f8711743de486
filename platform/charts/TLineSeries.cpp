#include "platform/charts/TLineSeries.h"

#include "platform/charts/StepPyramid.h"
#include "platform/charts/math/LineDecimation.h"
#include "platform/charts/math/MinMaxPyramid.h"
#include "platform/rtl/Exception.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

template <class T> void Permute(std::vector<T>& values, const std::vector<std::size_t>& order) {
    if (values.empty()) {
        return;
    }
    std::vector<T> sorted;
    sorted.reserve(values.size());
    for (const std::size_t from : order) {
        sorted.push_back(std::move(values[from]));
    }
    values = std::move(sorted);
}

// Reservations smaller than this are left to fault in as they fill.
constexpr std::size_t PrefaultBytes = std::size_t{1} << 20U;

// Has the kernel map a fresh reservation's pages in one go. A load then
// writes into memory that is already there instead of taking a page fault
// every few KiB, which for the first load of millions of points costs about
// as much as the appends themselves. Where the system cannot, nothing
// happens and the pages fault in as before.
template <class T> void Prefault(std::vector<T>& values) {
#ifdef MADV_POPULATE_WRITE
    const std::size_t bytes = values.capacity() * sizeof(T);
    if (bytes < PrefaultBytes) {
        return;
    }
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    char* const data = reinterpret_cast<char*>(values.data());
    // madvise wants whole pages: the ones lying wholly inside the buffer.
    const std::size_t skip = (page - reinterpret_cast<std::uintptr_t>(data) % page) % page;
    if (bytes > skip + page) {
        // Only a hint: a kernel without it answers EINVAL and the pages
        // fault in one by one.
        static_cast<void>(
            ::madvise(data + skip, (bytes - skip) / page * page, MADV_POPULATE_WRITE));
    }
#else
    static_cast<void>(values);
#endif
}

template <class T> void InsertAt(std::vector<T>& values, std::size_t position, T value) {
    values.insert(values.begin() + static_cast<std::ptrdiff_t>(position), std::move(value));
}

} // namespace

TLineSeries::TLineSeries(QObject* parent, SeriesOwner& owner)
    : QObject(parent), owner_(&owner), linePen_(new TPen(this, clBlack, 1)),
      pointer_(new TSeriesPointer(this)), marks_(new TSeriesMarks(this)),
      xValues_(new TChartValueList(this, QStringLiteral("X"), TChartValueList::loAscending)),
      yValues_(new TChartValueList(this, QStringLiteral("Y"), TChartValueList::loNone)),
      pyramid_(std::make_unique<MinMaxPyramid>()), steps_(std::make_unique<StepPyramid>()) {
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
    x_.clear();
    y_.clear();
    colors_.clear();
    labels_.clear();
    labelled_ = false;
    hasExtents_ = false;
    xAscending_ = true;
    hasGaps_ = false;
    UpdatePlainAppends();
    pyramid_->Clear();
    steps_->Clear();
    SummariesStale();
    owner_->SeriesCleared();
}

int TLineSeries::AddXYAnywhere(double x, double y, const QString& label, TColor color) {
    const std::size_t count = x_.size();
    if (count >= static_cast<std::size_t>(INT_MAX)) {
        throw Exception("Too many points in one series");
    }
    x *= xValues_->Multiplier();
    y *= yValues_->Multiplier();
    const auto order = xValues_->Order();
    const bool atEnd =
        count == 0 || order == TChartValueList::loNone ||
        (order == TChartValueList::loAscending ? !(x < x_.back()) : !(x > x_.back()));
    if (!label.isEmpty() && !labelled_) {
        labels_.resize(count);
        labelled_ = true;
    }
    std::size_t position = count;
    if (atEnd) {
        if (count != 0 && !(x >= x_.back())) {
            xAscending_ = false;
        }
        x_.push_back(x);
        y_.push_back(y);
        colors_.push_back(color.Value);
        if (labelled_) {
            labels_.push_back(label);
        }
    } else {
        // A point that would break the order goes after the last point with
        // the same x, which costs a search and a move of the points after it.
        position =
            order == TChartValueList::loAscending
                ? static_cast<std::size_t>(std::upper_bound(x_.begin(), x_.end(), x) - x_.begin())
                : static_cast<std::size_t>(
                      std::upper_bound(x_.begin(), x_.end(), x, std::greater<>()) - x_.begin());
        InsertAt(x_, position, x);
        InsertAt(y_, position, y);
        InsertAt(colors_, position, color.Value);
        if (labelled_) {
            InsertAt(labels_, position, label);
        }
        xAscending_ = order == TChartValueList::loAscending && xAscending_;
        SummariesStale();
    }
    if (std::isfinite(x) && std::isfinite(y)) {
        UpdateExtents(x, y);
    } else {
        hasGaps_ = true;
    }
    UpdatePlainAppends();
    Changed();
    return static_cast<int>(position);
}

void TLineSeries::Reserve(int count) {
    if (count <= 0) {
        return;
    }
    const auto size = static_cast<std::size_t>(count);
    const auto reserve = [size](auto& values) {
        if (size > values.capacity()) {
            values.reserve(size);
            Prefault(values);
        }
    };
    reserve(x_);
    reserve(y_);
    reserve(colors_);
    if (labelled_) {
        labels_.reserve(size);
    }
}

int TLineSeries::Count() const {
    return static_cast<int>(x_.size());
}

void TLineSeries::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) {
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    }
}

double TLineSeries::XValue(int index) const {
    CheckIndex(index);
    return x_[static_cast<std::size_t>(index)];
}

double TLineSeries::YValue(int index) const {
    CheckIndex(index);
    return y_[static_cast<std::size_t>(index)];
}

TColor TLineSeries::ValueColor(int index) const {
    CheckIndex(index);
    return TColor{colors_[static_cast<std::size_t>(index)]};
}

QString TLineSeries::Label(int index) const {
    CheckIndex(index);
    return labelled_ ? labels_[static_cast<std::size_t>(index)] : QString();
}

SeriesData TLineSeries::Data(bool minMax) const {
    if (hasGaps_) {
        return SeriesData{x_, y_, colors_, seriesColor_.Value, nullptr};
    }
    // Rebuilt after anything but appends, else extended by the appended
    // points (the arrays may have moved since).
    if (stepsState_.Stale) {
        steps_->Build(y_);
    } else if (steps_->Size() != y_.size() || stepsState_.Y != y_.data()) {
        steps_->Append(y_);
    }
    stepsState_ = {false, y_.data()};
    if (!minMax) {
        return SeriesData{x_, y_, colors_, seriesColor_.Value, nullptr};
    }
    if (pyramidState_.Stale) {
        pyramid_->Build(y_, colors_);
    } else if (pyramid_->Size() != y_.size() || pyramidState_.Y != y_.data()) {
        pyramid_->Append(y_, colors_);
    }
    pyramidState_ = {false, y_.data()};
    return SeriesData{x_, y_, colors_, seriesColor_.Value, pyramid_.get()};
}

void TLineSeries::UpdatePlainAppends() {
    plainAppends_ = !labelled_ && !hasGaps_ && xValues_->Order() == TChartValueList::loAscending &&
                    xValues_->Multiplier() == 1 && yValues_->Multiplier() == 1;
}

void TLineSeries::SummariesStale() {
    pyramidState_.Stale = true;
    stepsState_.Stale = true;
}

const StepPyramid* TLineSeries::YSteps() const {
    return hasGaps_ ? nullptr : steps_.get();
}

void TLineSeries::Reordered() {
    SummariesStale();
    Changed();
}

void TLineSeries::Changed() {
    owner_->SeriesChanged();
}

void TLineSeries::UpdateExtents(double x, double y) {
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
    const auto order = xValues_->Order();
    if (order != TChartValueList::loNone && x_.size() > 1) {
        std::vector<std::size_t> permutation(x_.size());
        std::iota(permutation.begin(), permutation.end(), std::size_t{0});
        const auto byX = [this, order](std::size_t a, std::size_t b) {
            return order == TChartValueList::loAscending ? x_[a] < x_[b] : x_[a] > x_[b];
        };
        std::stable_sort(permutation.begin(), permutation.end(), byX);
        Permute(x_, permutation);
        Permute(y_, permutation);
        Permute(colors_, permutation);
        Permute(labels_, permutation);
    }
    xAscending_ = std::is_sorted(x_.begin(), x_.end());
    Reordered();
}
