#pragma once

#include "platform/charts/SeriesOwner.h"
#include "platform/charts/SeriesPoints.h"
#include "platform/charts/TChartValueList.h"
#include "platform/charts/TSeriesMarks.h"
#include "platform/charts/TSeriesPointer.h"
#include "platform/forms/TColor.h"
#include "platform/forms/TPen.h"

#include <QObject>
#include <QString>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

struct SeriesData;

/// The colour a point takes when it is added without one of its own: it is
/// drawn in the series' SeriesColor, whatever that is at paint time.
inline constexpr TColor clDefaultPointColor{0x1FFFFFFFU};

// A line through points of a chart, each point with its own colour. The points
// live here and only here, ordered by x as XValues.Order says, in the most
// compact form that holds them exactly: x not stored while it is the index,
// y as 32-bit integers while every y is one, colours as runs. A series
// belongs to one owner (TChart::AddSeries makes it) and every change asks that
// owner to repaint later; none paints at once.
class TLineSeries : public QObject {
    Q_OBJECT
    Q_PROPERTY(TColor SeriesColor READ SeriesColor WRITE SetSeriesColor)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(TPen* LinePen READ LinePen CONSTANT)
    Q_PROPERTY(TSeriesPointer* Pointer READ Pointer CONSTANT)
    Q_PROPERTY(TSeriesMarks* Marks READ Marks CONSTANT)
    Q_PROPERTY(TChartValueList* XValues READ XValues CONSTANT)
    Q_PROPERTY(TChartValueList* YValues READ YValues CONSTANT)

public:
    /// An empty series, a QObject child of `parent`, reporting to `owner`,
    /// which must outlive it.
    TLineSeries(QObject* parent, SeriesOwner& owner);
    ~TLineSeries() override;
    TLineSeries(const TLineSeries&) = delete;
    TLineSeries& operator=(const TLineSeries&) = delete;

    TChart& ParentChart() const { return owner_->OwnerChart(); }

    /// The colour of the line's segments that end at a point added without a
    /// colour of its own.
    TColor SeriesColor() const { return seriesColor_; }
    void SetSeriesColor(TColor color);
    /// The name the legend shows; the object name when empty.
    QString Title() const { return title_; }
    void SetTitle(const QString& title);
    /// An inactive series is neither drawn nor counted when axes scale.
    bool Active() const { return active_; }
    void SetActive(bool active);
    /// The line's width in logical pixels, and whether it is drawn at all. Its
    /// colour is not used: segments take their end point's colour.
    TPen* LinePen() const { return linePen_; }
    TSeriesPointer* Pointer() const { return pointer_; }
    TSeriesMarks* Marks() const { return marks_; }
    TChartValueList* XValues() const { return xValues_; }
    TChartValueList* YValues() const { return yValues_; }

    /// Removes every point, and puts the chart's axes back to automatic
    /// scaling, so that whatever is added next is shown whole.
    void Clear();

    /// Adds the point (x, y) with its label and colour (clDefaultPointColor:
    /// the series colour) and returns its index. Both values are multiplied by
    /// their list's Multiplier first. With XValues.Order loAscending a point
    /// whose x is not below the last one's goes to the end in constant time;
    /// otherwise it goes after the last point with the same x at its sorted
    /// place (likewise for loDescending; loNone always appends).
    int AddXY(double x, double y, const QString& label = {}, TColor color = clDefaultPointColor);

    /// Makes room for `count` points in total, so that adding up to that many
    /// allocates nothing further. The room for points at x = 0, 1, 2, ... with
    /// whole y in one colour outlives Clear: reserving before clearing makes
    /// the new points' memory while the old points are still there, so that
    /// running out of it leaves the series as it was. Exception, with the
    /// series unchanged, for more points than a series can hold (INT_MAX).
    void Reserve(std::size_t count);

    /// Replaces every point by (i, values[i]) for i = 0, 1, 2, ..., all in
    /// `color` with no label: what Clear followed by AddXY(i, values[i],
    /// QString(), color) for each i gives, with the same reports to the chart
    /// (its axes back to automatic scaling, a repaint when the loop next runs).
    /// While both multipliers are 1 and XValues.Order keeps the points in
    /// index order (loAscending, loNone), the series takes the list's memory
    /// as its y values and copies nothing; otherwise the points are added one
    /// by one. Either way, should anything fail (out of memory; Exception for
    /// more points than a series can hold) the series is as it was.
    void ReplaceWithValues(std::vector<std::int32_t>&& values, TColor color = clDefaultPointColor);

    int Count() const;
    /// The point's values and colour; Exception for an index outside
    /// [0, Count()).
    double XValue(int index) const;
    double YValue(int index) const;
    TColor ValueColor(int index) const;
    QString Label(int index) const;

    /// Whether some point has finite x and y, so that the extents below mean
    /// something.
    bool HasExtents() const { return points_.Extents.Any; }
    /// The smallest and largest finite x and y over the points.
    double MinXValue() const { return points_.Extents.MinX; }
    double MaxXValue() const { return points_.Extents.MaxX; }
    double MinYValue() const { return points_.Extents.MinY; }
    double MaxYValue() const { return points_.Extents.MaxY; }

    /// A view of the points for drawing, valid until the next change, with
    /// the summary pyramid while it describes these points.
    SeriesData Data() const;
    /// Brings the summaries that every large painter reads up to date with
    /// the points added one by one since: a look at the new ones after
    /// appends, a pass over all after an insert. A load, a clear and a sort
    /// do this themselves at their end; AddXY leaves it to the end of its
    /// batch, which is when the chart calls this, before it paints, so that a
    /// loop of AddXY costs O(1) a point. Best effort: without the memory for
    /// them there are none, and drawing reads the points.
    void UpdateSummaries() noexcept { points_.UpdateSummaries(); }

    /// Whether x never falls from one point to the next, so that drawing may
    /// search it.
    bool XAscending() const { return points_.XAscending; }
    /// Whether some point has an x or y that is not a finite number; the line
    /// has a gap there, and such points count for no axis.
    bool HasGaps() const { return points_.HasGaps; }

private:
    int AddXYAnywhere(double x, double y, const QString& label, TColor color);
    void ReplaceByAdding(const std::vector<std::int32_t>& values, TColor color);
    bool AddedBackwards(std::size_t count) const;
    void ReportReplaced(std::size_t count);
    std::size_t Size() const { return points_.Size(); }
    double XAt(std::size_t index) const;
    double YAt(std::size_t index) const;
    void StoreX(std::size_t room);
    void WidenY(std::size_t room);
    void InsertColor(std::size_t position, std::uint32_t color);
    std::vector<std::uint32_t> PointColors() const;
    void SetPointColors(const std::vector<std::uint32_t>& colors);
    void Changed();
    void UpdatePlainAppends();
    void UpdateAppendRoom();
    void SortByX();
    void CheckIndex(int index) const;

    SeriesOwner* owner_;
    TColor seriesColor_ = clRed;
    QString title_;
    bool active_ = true;
    TPen* const linePen_;
    TSeriesPointer* const pointer_;
    TSeriesMarks* const marks_;
    TChartValueList* const xValues_;
    TChartValueList* const yValues_;

    SeriesPoints points_;
    // Unlabelled points in order, unscaled, no gaps: what AddXY's inline
    // path takes for granted, kept up to date with its parts.
    bool plainAppends_ = false;
    // Plain appends, at x = index with whole y, after a first point: what
    // the inline path takes for granted, folded into the x it expects next
    // (NaN, equal to no x, while the path is closed), the colour it takes and
    // the count up to which there is room (never beyond INT_MAX points).
    bool compactAppends_ = false;
    double appendX_ = std::numeric_limits<double>::quiet_NaN();
    std::uint32_t appendColor_ = 0;
    std::size_t appendRoom_ = 0;
};

/// Whether `y` is held exactly by a 32-bit integer (and is not -0).
inline bool WholeInt32(double y) {
    return y >= -2147483648.0 && y <= 2147483647.0 &&
           static_cast<double>(static_cast<std::int32_t>(y)) == y && (y != 0 || !std::signbit(y));
}

inline int TLineSeries::AddXY(double x, double y, const QString& label, TColor color) {
    // A load appends millions of unlabelled points at x = 0, 1, 2, ... with
    // whole y in one colour into room made for them. They take this path,
    // inline in the caller's loop: one integer stored and the extents
    // widened, nothing to search, move, scale or allocate, the summaries
    // left to the end of the batch. Everything else takes the general one.
    const std::size_t count = points_.YWhole.size(); // the count, while the path is open
    if (x == appendX_ && count < appendRoom_ && color.Value == appendColor_ && WholeInt32(y) &&
        label.isEmpty()) {
        points_.YWhole.AppendInRoom(static_cast<std::int32_t>(y));
        points_.Extents.Take(x, y);
        appendX_ = x + 1;
        owner_->SeriesChanged();
        return static_cast<int>(count);
    }
    return AddXYAnywhere(x, y, label, color);
}
