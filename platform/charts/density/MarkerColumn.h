#pragma once

#include "platform/charts/density/LineDecimation.h"

#include <QPoint>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class ChartTransform;
class SummaryPyramid;

/// The 3 x 3 markers of one pixel column, as the marker cover finds them:
/// which rows of the clip box lie within one row of a point (the rows its
/// markers' outlines reach), and which rows keep their centre against the
/// later points of the same column. What they must come to is
/// PlainColumnMarks (MarkerRule.h) of the column's point rows; each way
/// below of getting there faster can be turned off on its own, so that tests
/// hold each to that rule.
class MarkerColumn {
public:
    /// The fast paths that may serve, each on by default.
    struct Paths {
        /// A node or column whose points move less than a row from one to
        /// the next marks every row between its extremes, and keeps at most
        /// its last centre, without its points being read.
        bool SteadyNodes = true;
        /// A node whose points lie in at most three rows is marked from its
        /// extremes and the values next to them.
        bool FewRows = true;
        /// The parts of the range that a column's nodes fill mark the rows
        /// they surely reach; the centres' order is then found again only
        /// when the next column may leave one.
        bool Occupancy = true;
        /// The scan passes over points and nodes whose rows later points
        /// already reach, and ends once every row the column can reach is.
        bool ScanShortcuts = true;
        /// The occupancy is not read where the extremes and inner values
        /// of the column's nodes leave too few parts for it to tell most
        /// rows (isolated spikes): it would be given up all the same.
        bool FewParts = true;
    };

    /// A column of `data` in `view`, whose clip box spans the pixel rows
    /// [rowMin, rowMax]; `pyramid` summarises data's y, or is null.
    MarkerColumn(const SeriesData& data, const SummaryPyramid* pyramid, const ChartTransform& view,
                 double rowMin, double rowMax, Paths paths);
    /// The same with every fast path.
    MarkerColumn(const SeriesData& data, const SummaryPyramid* pyramid, const ChartTransform& view,
                 double rowMin, double rowMax);
    ~MarkerColumn();
    MarkerColumn(const MarkerColumn&) = delete;
    MarkerColumn& operator=(const MarkerColumn&) = delete;

    /// Takes in the points [first, last), all of one column; returns whether
    /// they move at most a row from point to point, or lie wholly outside the
    /// clip box's rows (a steady column).
    bool Collect(std::size_t first, std::size_t last);

    /// Asks for the memory that collecting the points [first, last) will
    /// read, so that it arrives while the column before is collected. Only
    /// a hint: what Collect finds does not depend on it.
    void Prefetch(std::size_t first, std::size_t last) const;

    /// Whether Kept() lists the column's centres; not so when its rows were
    /// told from the occupancy of its nodes, which says nothing of order.
    bool KeptKnown() const;
    /// Whether the markers of `next`, the column to the right, reach every
    /// row of the box that this column's points can lie in, so that none of
    /// their centres stays.
    bool NextReachesEveryCentre(const MarkerColumn& next) const;
    /// The rows whose centre no later point of the column covers, in no
    /// particular order.
    std::span<const std::uint32_t> Kept() const;
    /// One bit per row of the clip box (words of 64 rows, rows / 64 + 1 of
    /// them), set for the rows within one row of a point.
    const std::vector<std::uint64_t>& NearRows() const;

private:
    class Rows;
    std::unique_ptr<Rows> rows_;
};

/// Where a collected column lies: its points [First, Last), its pixel
/// column, and the pixel row of its clip box's top.
struct MarkerColumnPoints {
    std::size_t First = 0;
    std::size_t Last = 0;
    int Pixel = 0;
    int RowMin = 0;
};

/// The cross-column rule: appends to `out` the pixels of the centres of
/// `column` (holding `points`) that keep their fill in the picture. A centre
/// that the column's own later points leave stays unless the next column,
/// `next` (null when the column to the right holds no points), has a point
/// beside it: every later column lies further off. A column told by
/// occupancy is collected again by `exact`, whose occupancy path is off,
/// unless `next` reaches every row its centres can lie in.
void AppendKeptCentres(const MarkerColumn& column, const MarkerColumn* next, MarkerColumn& exact,
                       const MarkerColumnPoints& points, std::vector<QPoint>& out);
