#include "platform/charts/density/MarkerColumn.h"

#include "platform/charts/density/PixelGeometry.h"
#include "platform/charts/density/Prefetch.h"
#include "platform/charts/density/RowBits.h"
#include "platform/charts/density/RowKernels.h"
#include "platform/charts/density/SummaryPyramid.h"
#include "platform/charts/math/ChartTransform.h"
#include "platform/rtl/PopCount.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

namespace {

// A stretch whose steps stay below this many rows moves at most one row from
// point to point; the margin below 1 absorbs the rounding of the mapping.
constexpr double ContinuousRowStep = 0.999;

} // namespace

// Points are met from the column's last backwards, so a row is first met at
// its last point, and every row already marked then is reached by a later
// point's marker. A point whose row and both neighbours are marked changes
// nothing, so a stretch is left alone as soon as its rows are reached, which
// in dense noise comes about three times sooner than every row holding a
// point. Rows are kept as one byte each, and meeting a point reads three
// bytes and writes three, with no branch and no write that waits on a read.
// Where most points change nothing, as in the blocks of isolated spikes, a
// point whose rows are all marked is passed over after one test; where many
// do, as in the first hundreds of a column of noise, whether the next one
// does flips from point to point, the test's mispredicted branches cost more
// than the writes it saves, and every point of the chunk is met. The chunk
// before tells which. A count of the rows the column can still mark ends its
// scans.
class MarkerColumn::Rows {
public:
    Rows(const SeriesData& data, const SummaryPyramid* pyramid, const ChartTransform& view,
         double rowMin, double rowMax, Paths paths)
        : data_(data), pyramid_(pyramid), view_(view), paths_(paths), rowMin_(rowMin),
          rowMax_(rowMax), rows_(static_cast<std::size_t>(rowMax - rowMin) + 1),
          words_(rows_ / 64 + 1), near_(RowMapping::Pad + words_ * 64 + 8), kept_(rows_ + 1),
          nearBits_(words_), proven_(words_) {
        const double height = view.YRange().Max - view.YRange().Min;
        rowsPerUnit_ = height > 0 ? view.PlotRect().height() / height : 0;
        map_.Above = rowMin - 1;
        map_.Below = rowMax + 1;
        map_.First = static_cast<std::int32_t>(rowMin);
        map_.Rows = static_cast<std::uint32_t>(rows_);
        map_.Trash = map_.Rows + RowMapping::Pad + 3;
        near_[RowMapping::Pad - 1] = 1;
        near_[rows_ + RowMapping::Pad] = 1;
        std::fill_n(near_.begin() + map_.Trash - 1, 3, std::uint8_t{1});
        touchedTo_ = rows_ - 1;
        if (paths.Occupancy && pyramid != nullptr) {
            PlaceParts();
        }
    }

    /// Whether Kept() lists the column's centres; not so when its rows were
    /// told from the occupancy of its nodes, which says nothing of order.
    bool KeptKnown() const { return keptKnown_; }
    /// Whether the markers of `next`, the column to the right, reach every
    /// row of the box that this column's points can lie in, so that none of
    /// their centres stays.
    bool NextReachesEveryCentre(const Rows& next) const {
        return !centres_ ||
               AllRows(next.nearBits_.data(), centresFrom_, centresTo_ - centresFrom_ + 1);
    }

    /// Takes in the points [first, last), all of one column; returns whether
    /// they move at most a row from point to point, or lie wholly outside the
    /// clip box's rows (a steady column).
    bool Collect(std::size_t first, std::size_t last) {
        Reset();
        const bool steady = CollectRows(first, last);
        PackNear();
        return steady;
    }

    /// Asks for what Collect(first, last) reads: the nodes covering the
    /// column and those below the ones under InnerLevel, which the walk
    /// may descend to, the parts of the occupancy level, and the points of
    /// the ragged ends.
    void Prefetch(std::size_t first, std::size_t last) const {
        constexpr std::size_t Block = SummaryPyramid::BlockSize;
        const std::size_t firstBlock = (first + Block - 1) / Block;
        const std::size_t lastBlock = last / Block;
        if (pyramid_ == nullptr || firstBlock >= lastBlock) {
            // The scan goes from the last point back, and asks for each
            // chunk ahead itself.
            PrefetchPoints(last - std::min(last - first, 2 * Chunk), last);
            return;
        }
        PrefetchPoints(first, firstBlock * Block);
        PrefetchPoints(lastBlock * Block, last);
        for (const std::size_t block : {first / Block, lastBlock}) {
            if (block < pyramid_->Nodes(0)) {
                pyramid_->Prefetch(0, block);
            }
        }
        const auto node = [this](std::size_t level, std::size_t index) {
            pyramid_->Prefetch(level, index);
            for (std::size_t below = 1; below <= level && level < SummaryPyramid::InnerLevel;
                 ++below) {
                const std::size_t from = index << below;
                pyramid_->Prefetch(level - below, from);
                pyramid_->Prefetch(level - below, from + (std::size_t{1} << below) - 1);
            }
        };
        SummaryPyramid::ForEachCoveringNode(firstBlock, lastBlock, node, node);
        // The parts are the most to fetch, and are read only where the
        // column's nodes fill many, as they did in the last column.
        if (occupancy_ && partsRead_) {
            constexpr std::size_t Blocks = std::size_t{1} << SummaryPyramid::OccupancyLevel;
            for (std::size_t index = (firstBlock + Blocks - 1) / Blocks; index < lastBlock / Blocks;
                 ++index) {
                pyramid_->PrefetchParts(index);
            }
        }
    }

    /// The rows whose centre no later point of the column covers.
    std::span<const std::uint32_t> Kept() const { return {kept_.data(), keptCount_}; }

    /// One bit per row of the clip box, set for the rows within one row of a
    /// point: the rows the column's markers cover in it and either side.
    const std::vector<std::uint64_t>& NearRows() const { return nearBits_; }

private:
    double RowOf(double y) const { return std::floor(ClampPixel(view_.YToPixel(y))); }

    void PrefetchPoints(std::size_t first, std::size_t last) const {
        data_.Y.Visit([first, last](auto y) {
            for (std::size_t i = first; i < last; i += 64 / sizeof(y[0])) {
                PrefetchLine(y.data() + i);
            }
            if (first < last) {
                PrefetchLine(y.data() + last - 1);
            }
        });
    }

    // Every row unmarked; the bytes beside the box's rows and those about
    // Trash count as marked, so that meeting a point counts only rows of
    // the box it newly reaches.
    void Reset() {
        if (touchedFrom_ <= touchedTo_) {
            std::fill(near_.begin() + static_cast<std::ptrdiff_t>(touchedFrom_ + RowMapping::Pad),
                      near_.begin() + static_cast<std::ptrdiff_t>(touchedTo_ + RowMapping::Pad + 1),
                      std::uint8_t{0});
        }
        touchedFrom_ = 0;
        touchedTo_ = rows_ - 1;
        unmarkedRows_ = rows_;
        keptCount_ = 0;
        keptKnown_ = true;
        centres_ = false;
        marking_ = false;
    }

    // Where each part of the pyramid's occupancy grid lands in this view: the
    // rows about it that any point in it surely marks, when its points can
    // only lie in one or two rows of the box.
    void PlaceParts() {
        const SummaryPyramid::OccupancyGrid grid = pyramid_->Grid();
        if (grid.Scale <= 0) {
            return;
        }
        // A value's part is found by arithmetic that rounds; this much more
        // on either side of a part holds every value that can land in it.
        const double slack = (grid.Max - grid.Min) * 1e-9;
        proving_.fill(0);
        for (std::size_t part = 0; part < SummaryPyramid::OccupancyBins; ++part) {
            const double low = grid.Min + static_cast<double>(part) / grid.Scale - slack;
            const double high = grid.Min + static_cast<double>(part + 1) / grid.Scale + slack;
            // Rows grow downwards as values grow upwards; taken either way
            // round, so that no mapping can turn a part inside out.
            const double top = std::min(RowOf(high), RowOf(low));
            const double bottom = std::max(RowOf(high), RowOf(low));
            // A point outside the box marks nothing; nor can a part that
            // spreads over three rows tell any one of them.
            if (top < rowMin_ || bottom > rowMax_ || bottom - top > 1) {
                continue;
            }
            proving_[part / 64] |= std::uint64_t{1} << (part % 64);
            // The rows within one row of every row the part can land in.
            partFrom_[part] = static_cast<std::uint32_t>(std::max(bottom - 1 - rowMin_, 0.0));
            partTo_[part] = static_cast<std::uint32_t>(
                std::min(top + 1 - rowMin_, static_cast<double>(rows_ - 1)));
        }
        occupancy_ = true;
    }

    // Whether the occupancy of a column's nodes surely marks enough of the
    // `touched` rows about its extremes, `proven`, to be worth using when
    // the points must settle the rest: leaving them at most a sixteenth
    // still saves most of reading them, and the order its marks hide seldom
    // needs finding out again.
    static bool MostRows(std::size_t proven, std::size_t touched) {
        return proven != 0 && (touched - proven) * 16 <= touched;
    }

    // The rows about the extremes of the column whose whole blocks are
    // [firstBlock, lastBlock) that the parts filled by the points of the
    // nodes among them surely mark, into proven_; how many, or 0 when the
    // nodes cannot tell.
    std::size_t ProveByOccupancy(std::size_t firstBlock, std::size_t lastBlock,
                                 const SummaryPyramid::Node& whole) {
        constexpr std::size_t Blocks = std::size_t{1} << SummaryPyramid::OccupancyLevel;
        const std::size_t from = (firstBlock + Blocks - 1) / Blocks;
        const std::size_t to = lastBlock / Blocks;
        if (from >= to) {
            return 0;
        }
        // A part tells three rows at most, the extremes six: too few parts,
        // as in blocks of spikes, cannot tell most of the rows.
        const std::size_t touched = touchedTo_ - touchedFrom_ + 1;
        const auto tellsMost = [touched](std::size_t parts) {
            return MostRows(std::min(3 * parts + 6, touched), touched);
        };
        if (paths_.FewParts && !tellsMost(PartsAtMost())) {
            partsRead_ = false;
            return 0;
        }
        partsRead_ = true;
        SummaryPyramid::Occupancy filled{};
        for (std::size_t index = from; index < to; ++index) {
            const SummaryPyramid::Occupancy& bits = pyramid_->OccupancyAt(index);
            std::uint64_t any = 0;
            for (std::size_t w = 0; w < filled.size(); ++w) {
                filled[w] |= bits[w];
                any |= bits[w];
            }
            if (any == 0) {
                return 0;
            }
        }
        std::size_t parts = 0;
        for (std::size_t w = 0; w < filled.size(); ++w) {
            filled[w] &= proving_[w];
            parts += PopCount(filled[w]);
        }
        if (!tellsMost(parts)) {
            return 0;
        }
        std::fill(proven_.begin(), proven_.end(), std::uint64_t{0});
        ProveExtremes(whole);
        // Neighbouring parts lie in the same or neighbouring rows, so a run
        // of filled parts that each tell rows tells every row from the
        // highest part's to the lowest part's.
        const auto next = [&filled](std::size_t part, bool set) {
            return NextRow(filled.data(), filled.size(), part, set);
        };
        for (std::size_t low = next(0, true); low < SummaryPyramid::OccupancyBins;) {
            const std::size_t end = std::min(next(low, false), SummaryPyramid::OccupancyBins);
            // The rows of the parts move one way along the run: its ends
            // hold the topmost and the lowest.
            const std::uint32_t top = std::min(partFrom_[low], partFrom_[end - 1]);
            const std::uint32_t bottom = std::max(partTo_[low], partTo_[end - 1]);
            if (top <= bottom) {
                SetRows(proven_.data(), top, bottom - top + 1);
            }
            low = next(end, true);
        }
        std::size_t proven = 0;
        for (const std::uint64_t word : proven_) {
            proven += PopCount(word);
        }
        return proven;
    }

    // At least as many parts as the points of the column's whole nodes of
    // OccupancyLevel fill, read from the nodes covering them: those of the
    // column's nodes from that level up, whose points lie at their
    // extremes or between their inner values. A part either side of each
    // allows for the rounding of a value's part.
    std::size_t PartsAtMost() const {
        static_assert(SummaryPyramid::InnerLevel <= SummaryPyramid::OccupancyLevel);
        const SummaryPyramid::OccupancyGrid grid = pyramid_->Grid();
        static constexpr double LastPart = SummaryPyramid::OccupancyBins - 1;
        const auto part = [&grid](double y) {
            return std::clamp(std::floor((y - grid.Min) * grid.Scale), 0.0, LastPart);
        };
        std::size_t parts = 0;
        for (const auto& [level, index] : nodes_) {
            if (level < SummaryPyramid::OccupancyLevel) {
                continue;
            }
            // Each extreme's part and one either side, and the inner
            // values' parts with one either side.
            constexpr std::size_t AboutAPart = 3;
            const SummaryPyramid::Inner inner = *pyramid_->InnerAt(level, index);
            parts += 2 * AboutAPart;
            if (!inner.OnlyExtremes()) {
                parts += static_cast<std::size_t>(part(inner.InnerMax) - part(inner.InnerMin)) +
                         AboutAPart;
            }
        }
        return parts;
    }

    // Marks the rows of proven_, all among the touched rows and unmarked,
    // eight at a time.
    void MarkProven() {
        std::uint8_t* const near = near_.data() + RowMapping::Pad;
        std::size_t marked = 0;
        for (std::size_t w = 0; w < words_; ++w) {
            const std::uint64_t bits = proven_[w];
            marked += PopCount(bits);
            for (std::size_t eighth = 0; bits != 0 && eighth < 8; ++eighth) {
                const std::uint64_t byte = (bits >> (8 * eighth)) & 0xFFU;
                if (byte == 0) {
                    continue;
                }
                std::uint8_t* const at = near + w * 64 + eighth * 8;
                if constexpr (std::endian::native == std::endian::little) {
                    // Bit b of `byte` to byte b: each byte of the product
                    // keeps its own bit, which adding 0x7F carries to its top.
                    const std::uint64_t picked = (byte * 0x0101010101010101U) & 0x8040201008040201U;
                    const std::uint64_t ones =
                        (((picked + 0x7F7F7F7F7F7F7F7FU) | picked) >> 7U) & 0x0101010101010101U;
                    std::uint64_t bytes = 0;
                    std::memcpy(&bytes, at, sizeof(bytes));
                    bytes |= ones;
                    std::memcpy(at, &bytes, sizeof(bytes));
                } else {
                    for (std::size_t b = 0; b < 8; ++b) {
                        at[b] = static_cast<std::uint8_t>(at[b] | ((byte >> b) & 1U));
                    }
                }
            }
        }
        unmarkedRows_ -= marked;
    }

    // The column's extremes are points of it: where they lie in the box,
    // the rows about them are marked whatever the parts tell.
    void ProveExtremes(const SummaryPyramid::Node& whole) {
        for (const double row : {RowOf(whole.Max()), RowOf(whole.Min())}) {
            if (row >= rowMin_ && row <= rowMax_) {
                const auto [from, to] = Around(static_cast<std::size_t>(row - rowMin_),
                                               static_cast<std::size_t>(row - rowMin_));
                SetRows(proven_.data(), from, to - from + 1);
            }
        }
    }

    bool CollectRows(std::size_t first, std::size_t last) {
        constexpr std::size_t Block = SummaryPyramid::BlockSize;
        const std::size_t firstBlock = (first + Block - 1) / Block;
        const std::size_t lastBlock = last / Block;
        if (pyramid_ == nullptr || firstBlock >= lastBlock) {
            Scan(first, last);
            return Steady(Summary(first, last));
        }
        // The whole blocks between the ragged ends are covered by a few
        // nodes, listed later points first.
        const std::size_t head = firstBlock * Block;
        const std::size_t tail = lastBlock * Block;
        std::vector<std::pair<std::size_t, std::size_t>>& nodes = nodes_;
        nodes.clear();
        // The right side's nodes come right to left, the left side's left
        // to right: each of those goes in before the left ones already in.
        std::size_t lefts = 0;
        SummaryPyramid::ForEachCoveringNode(
            firstBlock, lastBlock,
            [&](std::size_t level, std::size_t index) {
                nodes.emplace(nodes.begin() + static_cast<std::ptrdiff_t>(nodes.size() - lefts),
                              level, index);
                ++lefts;
            },
            [&](std::size_t level, std::size_t index) {
                nodes.emplace(nodes.begin() + static_cast<std::ptrdiff_t>(nodes.size() - lefts),
                              level, index);
            });
        // A node's step reaches back to the point before it, which can only
        // make a steady column look unsteady.
        // The ragged ends by the pyramid's own scan: each step it counts,
        // into the point after `first` onwards, lies inside the column.
        SummaryPyramid::Node whole(data_.Y[first], data_.Y[first], 0);
        if (first < head) {
            whole = Merged(whole, pyramid_->Scan(first + 1, head + 1));
        }
        for (const auto& [level, index] : nodes) {
            whole = Merged(whole, pyramid_->At(level, index));
        }
        if (tail < last) {
            whole = Merged(whole, pyramid_->Scan(tail, last));
        }
        // The rows the column's points can reach are those about its
        // extremes; the count of those unmarked tells when all are.
        std::size_t top = 0;
        std::size_t bottom = 0;
        const bool inBox = NodeRows(whole, top, bottom);
        unmarkedRows_ = 0;
        touchedFrom_ = 1;
        touchedTo_ = 0;
        if (inBox) {
            std::tie(touchedFrom_, touchedTo_) = Around(top, bottom);
            unmarkedRows_ = touchedTo_ - touchedFrom_ + 1;
        }
        const bool steady = Steady(whole);
        if (steady && paths_.SteadyNodes) {
            if (inBox) {
                MeetSteady(whole, last, top, bottom);
            }
            return true;
        }
        if (occupancy_ && inBox) {
            // The parts tell rows, not the order of the points in them: the
            // centres that stay are found again only if the next column
            // leaves any of them.
            const std::size_t touched = touchedTo_ - touchedFrom_ + 1;
            const std::size_t proven = ProveByOccupancy(firstBlock, lastBlock, whole);
            if (MostRows(proven, touched)) {
                MarkProven();
                keptKnown_ = false;
                centres_ = true;
                centresFrom_ = top;
                centresTo_ = bottom;
                // With rows left, the points settle them, from the last
                // back. Nodes of a column this dense tell no row alone: a
                // walk down them would ask each whether the rows it spans
                // are all reached, which the few left make a long look,
                // and then read its points all the same.
                if (proven != touched) {
                    Scan(first, last);
                }
                return steady;
            }
        }
        // The walk down the nodes goes from each node to its children, one
        // wait on memory after the other; the column's nodes lie side by
        // side on each level, so they are all fetched at once first. Below
        // InnerLevel, where most walks have ended, fetching every node of
        // a column costs more than the waits it saves.
        for (std::size_t level = SummaryPyramid::InnerLevel;
             (lastBlock - 1) >> level >= firstBlock >> level; ++level) {
            if (level >= pyramid_->Levels()) {
                break;
            }
            const SummaryPyramid::Node* from = &pyramid_->At(level, firstBlock >> level);
            const std::size_t count = ((lastBlock - 1) >> level) - (firstBlock >> level) + 1;
            for (std::size_t i = 0; i < count; i += 64 / sizeof(SummaryPyramid::Node)) {
                PrefetchLine(from + i);
            }
            PrefetchLine(from + count - 1);
        }
        // Later points first: the ragged end, the nodes, the ragged start.
        MeetRaggedEnd(tail, last);
        for (const auto& [level, index] : nodes) {
            VisitNode(level, index);
        }
        MeetRaggedEnd(first, head);
        return steady;
    }

    // Meets the points [first, last), all of one block: where the block's
    // points lie in one row, so do these, and meeting that row once at the
    // last of them is what meeting each would do, as for a steady node;
    // any other is scanned. Isolated spikes leave most blocks so.
    void MeetRaggedEnd(std::size_t first, std::size_t last) {
        if (first >= last) {
            return;
        }
        const std::size_t block = first / SummaryPyramid::BlockSize;
        if (paths_.SteadyNodes && block < pyramid_->Nodes(0)) {
            const SummaryPyramid::Node& node = pyramid_->At(0, block);
            const double row = RowOf(node.Max());
            if (row == RowOf(node.Min())) {
                Meet(row);
                return;
            }
        }
        Scan(first, last);
    }

    // The rows [from, to] within one row of the rows [top, bottom], inside the box.
    std::pair<std::size_t, std::size_t> Around(std::size_t top, std::size_t bottom) const {
        return {top > 0 ? top - 1 : 0, std::min(bottom + 1, rows_ - 1)};
    }

    // Marks the rows within one row of the points lying in rows [top, bottom].
    void MarkNear(std::size_t top, std::size_t bottom) {
        unmarkedRows_ -= static_cast<std::size_t>(Unmarked(top, bottom));
        const auto [from, to] = Around(top, bottom);
        std::fill_n(near_.begin() + static_cast<std::ptrdiff_t>(from + RowMapping::Pad),
                    to - from + 1, std::uint8_t{1});
    }

    // Eight row bytes from `at` as one word; which byte lands where does not
    // matter to sums and to all-ones tests.
    std::uint64_t EightAt(std::size_t at) const {
        std::uint64_t eight = 0;
        std::memcpy(&eight, near_.data() + at, sizeof(eight));
        return eight;
    }

    // Whether every row within one row of rows [top, bottom] is marked, eight
    // rows at a time, stopping at the first that is not.
    bool AllNear(std::size_t top, std::size_t bottom) const {
        // Once every row the column can reach is marked, a count answers.
        if (unmarkedRows_ == 0) {
            return true;
        }
        const auto [from, to] = Around(top, bottom);
        constexpr std::uint64_t AllOnes = 0x0101010101010101U;
        std::size_t at = from + RowMapping::Pad;
        const std::size_t end = to + RowMapping::Pad + 1;
        for (; at + 8 <= end; at += 8) {
            if (EightAt(at) != AllOnes) {
                return false;
            }
        }
        for (; at < end; ++at) {
            if (near_[at] == 0) {
                return false;
            }
        }
        return true;
    }

    // How many rows within one row of rows [top, bottom] are not yet marked.
    std::int64_t Unmarked(std::size_t top, std::size_t bottom) const {
        const auto [from, to] = Around(top, bottom);
        if (unmarkedRows_ == 0) {
            return 0;
        }
        std::size_t at = from + RowMapping::Pad;
        const std::size_t end = to + RowMapping::Pad + 1;
        std::uint64_t marked = 0;
        for (; at + 8 <= end; at += 8) {
            // Bytes of 0 or 1: the product sums all eight into the top byte.
            marked += (EightAt(at) * 0x0101010101010101U) >> 56U;
        }
        for (; at < end; ++at) {
            marked += near_[at];
        }
        return static_cast<std::int64_t>(to - from + 1 - marked);
    }

    // Extremes of the points [first, last) and the largest step between
    // two of them, scanned.
    SummaryPyramid::Node Summary(std::size_t first, std::size_t last) const {
        double lo = data_.Y[first];
        double hi = lo;
        double step = 0;
        for (std::size_t i = first + 1; i < last; ++i) {
            const double value = data_.Y[i];
            lo = std::min(lo, value);
            hi = std::max(hi, value);
            step = std::max(step, std::abs(value - data_.Y[i - 1]));
        }
        return {lo, hi, step};
    }

    // Whether points so summed up leave their markers hiding every segment
    // among them: moving at most a row from point to point, or lying wholly
    // above or below the clip box.
    bool Steady(const SummaryPyramid::Node& whole) const {
        return whole.Step() * rowsPerUnit_ < ContinuousRowStep || RowOf(whole.Max()) > rowMax_ ||
               RowOf(whole.Min()) < rowMin_;
    }

    // The last point of its row, met going backwards: its centre stays unless
    // a later point of the column lies next to it.
    void Meet(double pixelRow) {
        if (pixelRow < rowMin_ || pixelRow > rowMax_) {
            return;
        }
        MeetAt(static_cast<std::uint32_t>(pixelRow - rowMin_) + RowMapping::Pad);
    }

    // Meet for the row byte `at` of the row bytes `near`, keeping its row in
    // `kept` at `count` when it stays; returns how many rows of the box it
    // newly marks. The arrays come as plain pointers held in registers: a
    // byte written through a member would make every member be read again.
    static std::uint32_t MeetAt(std::uint8_t* near, std::uint32_t* kept, std::size_t& count,
                                std::uint32_t at) {
        std::uint8_t* const row = near + at;
        const std::uint32_t own = row[0];
        const std::uint32_t marked = row[-1] + own + row[1];
        kept[count] = at - RowMapping::Pad;
        count += own ^ 1U;
        row[-1] = 1;
        row[0] = 1;
        row[1] = 1;
        return 3 - marked;
    }

    void MeetAt(std::uint32_t at) {
        unmarkedRows_ -= MeetAt(near_.data(), kept_.data(), keptCount_, at);
    }

    // Meets the points [first, last), last first. Once every row the
    // column's points can reach is marked, the points left can change
    // nothing, and the scan stops.
    void Scan(std::size_t first, std::size_t last) {
        data_.Y.Visit([&](auto y) { ScanValues(y.data(), first, last); });
    }

    template <class T> void ScanValues(const T* y, std::size_t first, std::size_t last) {
        // Rows are worked out a chunk at a time, apart from the marking, so
        // that the arithmetic runs in vector code, and the chunk met next is
        // fetched from memory meanwhile.
        std::int32_t* const at = chunk_.data();
        std::uint8_t* const near = near_.data();
        std::uint32_t* const kept = kept_.data();
        std::size_t count = keptCount_;
        std::size_t unmarked = unmarkedRows_;
        const ChartTransform view = view_;
        const RowMapping map = map_;
        bool marking = marking_;
        const bool shortcuts = paths_.ScanShortcuts;
        for (std::size_t end = last; end > first && (unmarked != 0 || !shortcuts);) {
            const std::size_t begin = end - std::min(Chunk, end - first);
            const std::size_t ahead = begin - std::min(Chunk, begin - first);
            for (std::size_t i = ahead; i < begin; i += 64 / sizeof(T)) {
                PrefetchLine(y + i);
            }
            vector_kernels::RowBytes(wide_, y + begin, end - begin, view, map, at);
            const std::size_t before = unmarked;
            if (marking) {
                for (std::size_t k = end - begin; k > 0;) {
                    --k;
                    unmarked -= MeetAt(near, kept, count, static_cast<std::uint32_t>(at[k]));
                }
            } else {
                for (std::size_t k = end - begin; k > 0 && unmarked != 0;) {
                    --k;
                    const std::uint8_t* const row = near + at[k];
                    if ((row[-1] & row[0] & row[1]) == 0) {
                        unmarked -= MeetAt(near, kept, count, static_cast<std::uint32_t>(at[k]));
                    }
                }
            }
            // At least one new row for every eight points.
            marking = !shortcuts || (before - unmarked) * 8 >= end - begin;
            end = begin;
        }
        keptCount_ = count;
        unmarkedRows_ = unmarked;
        marking_ = marking;
    }

    // Rows [lo, hi] of the box that the points of a node can lie in; false
    // when they all lie outside it.
    bool NodeRows(const SummaryPyramid::Node& node, std::size_t& lo, std::size_t& hi) const {
        const double top = std::max(RowOf(node.Max()), rowMin_);
        const double bottom = std::min(RowOf(node.Min()), rowMax_);
        if (top > bottom) {
            return false;
        }
        lo = static_cast<std::size_t>(top - rowMin_);
        hi = static_cast<std::size_t>(bottom - rowMin_);
        return true;
    }

    // The row of the point before `last`, the last of a node or column so
    // summed up. Within one row that is the row of either extreme: the
    // point, most likely not in the cache, is not read.
    double LastRow(const SummaryPyramid::Node& node, std::size_t last) const {
        const double top = RowOf(node.Max());
        return top == RowOf(node.Min()) ? top : RowOf(data_.Y[last - 1]);
    }

    // Whether the points of a node move at most a row from one to the next.
    bool NodeSteady(const SummaryPyramid::Node& node) const {
        return node.Step() * rowsPerUnit_ < ContinuousRowStep;
    }

    // Meets the points of a steady node or column ending before `last`, in
    // the rows [lo, hi] of the box: moving at most a row per point, they
    // pass every row between their extremes, and the marker after each
    // point covers that point's centre, so only the last centre may stay.
    void MeetSteady(const SummaryPyramid::Node& node, std::size_t last, std::size_t lo,
                    std::size_t hi) {
        Meet(LastRow(node, last));
        MarkNear(lo, hi);
    }

    // Walks a node down to what it needs: nothing where later points already
    // reach its rows, the rows between the extremes of a steady node, the
    // points of any other block.
    void VisitNode(std::size_t level, std::size_t index) {
        const SummaryPyramid::Node& node = pyramid_->At(level, index);
        std::size_t lo = 0;
        std::size_t hi = 0;
        // Rows already marked are reached by later points' markers; a node
        // whose points could only mark them again changes nothing.
        if (!NodeRows(node, lo, hi) || (paths_.ScanShortcuts && AllNear(lo, hi))) {
            return;
        }
        const std::size_t first = index * SummaryPyramid::Span(level);
        const std::size_t last = first + SummaryPyramid::Span(level);
        if (paths_.SteadyNodes && NodeSteady(node)) {
            MeetSteady(node, last, lo, hi);
            return;
        }
        if (const std::optional<SummaryPyramid::Inner> inner = pyramid_->InnerAt(level, index);
            paths_.FewRows && inner && MeetFewRows(*inner, last)) {
            return;
        }
        if (level == 0) {
            Scan(first, last);
            return;
        }
        if (level == 2) {
            // The blocks below that will be scanned, fetched before the
            // first of them is.
            for (std::size_t block = 4 * index; block < 4 * index + 4; ++block) {
                if (!NodeSteady(pyramid_->At(0, block))) {
                    data_.Y.Visit([block](auto y) {
                        const std::size_t at = block * SummaryPyramid::BlockSize;
                        for (std::size_t i = 0; i < SummaryPyramid::BlockSize;
                             i += 64 / sizeof(y[0])) {
                            PrefetchLine(y.data() + at + i);
                        }
                    });
                }
            }
        }
        // The later half first.
        VisitNode(level - 1, 2 * index + 1);
        VisitNode(level - 1, 2 * index);
    }

    // Meets the points of a node ending before `last` that lie in at most
    // three rows: those of its extremes and one holding every value between
    // (the blocks of isolated spikes). Each row holds a point, so marking is
    // exact; which centre stays depends on the order of the rows' last
    // points, known only for the node's last point, which comes first going
    // backwards. The others' order matters only between neighbouring rows,
    // where one's marker reaches the other's centre; then, false, and
    // nothing is met.
    bool MeetFewRows(const SummaryPyramid::Inner& inner, std::size_t last) {
        std::array<double, 3> rows{RowOf(inner.Max), RowOf(inner.Min), 0};
        std::size_t count = 2;
        if (!inner.OnlyExtremes()) {
            rows[2] = RowOf(inner.InnerMax);
            if (RowOf(inner.InnerMin) != rows[2]) {
                return false;
            }
            count = 3;
        }
        const auto sideBySide = [&rows, count](double skipped) {
            for (std::size_t a = 0; a < count; ++a) {
                for (std::size_t b = a + 1; b < count; ++b) {
                    if (rows[a] != skipped && rows[b] != skipped &&
                        std::abs(rows[a] - rows[b]) == 1) {
                        return true;
                    }
                }
            }
            return false;
        };
        // The last point is read only when the order matters: it is most
        // likely not in the cache.
        if (sideBySide(std::numeric_limits<double>::quiet_NaN())) {
            const double lastRow = RowOf(data_.Y[last - 1]);
            if (sideBySide(lastRow)) {
                return false;
            }
            Meet(lastRow);
        }
        for (std::size_t a = 0; a < count; ++a) {
            Meet(rows[a]);
        }
        return true;
    }

    // The row bytes as bits, for the picture's columns.
    void PackNear() {
        std::fill(nearBits_.begin(), nearBits_.end(), std::uint64_t{0});
        if (touchedFrom_ > touchedTo_) {
            return;
        }
        for (std::size_t w = touchedFrom_ / 64; w <= touchedTo_ / 64; ++w) {
            std::uint64_t bits = PackedBytes(near_.data() + RowMapping::Pad + w * 64);
            const std::size_t rowsHere = rows_ - std::min(rows_, w * 64);
            if (rowsHere < 64) {
                bits &= (std::uint64_t{1} << rowsHere) - 1;
            }
            nearBits_[w] = bits;
        }
    }

    const SeriesData& data_;
    const SummaryPyramid* pyramid_;
    const ChartTransform& view_;
    Paths paths_;
    double rowMin_; // pixel row of the clip box's top
    double rowMax_; // pixel row of the clip box's bottom
    double rowsPerUnit_ = 0;
    std::size_t rows_;
    std::size_t words_;
    RowMapping map_;
    bool wide_ = vector_code::WideVectors();
    // One byte per row of the clip box, at Pad + row, 1 for the rows within
    // one row of a point met; room around for a point's neighbours and Trash.
    std::vector<std::uint8_t> near_;
    std::vector<std::uint32_t> kept_; // rows, from the clip box's top, and one spare
    std::size_t keptCount_ = 0;
    // Whether the last chunk met marked many new rows.
    bool marking_ = false;
    // Whether kept_ lists the column's centres that stay against its own
    // later points; when not, the rows [centresFrom_, centresTo_] of the box
    // are those its points can lie in (centres_ true) or none of them.
    bool keptKnown_ = true;
    bool centres_ = false;
    std::size_t centresFrom_ = 0;
    std::size_t centresTo_ = 0;
    // The occupancy grid in this view: whether it is used, the parts whose
    // points surely mark rows, and the rows [partFrom_, partTo_] each marks.
    bool occupancy_ = false;
    // Whether the last column read its nodes' parts: the next one likely
    // does as well.
    bool partsRead_ = true;
    SummaryPyramid::Occupancy proving_{};
    std::array<std::uint32_t, SummaryPyramid::OccupancyBins> partFrom_{};
    std::array<std::uint32_t, SummaryPyramid::OccupancyBins> partTo_{};
    // Unmarked rows among those the column's points can reach: the box, or
    // once the column's extremes are known, the rows about them.
    std::size_t unmarkedRows_ = 0;
    // The rows a column's points may have marked, cleared before the next.
    std::size_t touchedFrom_ = 0;
    std::size_t touchedTo_ = 0;
    std::vector<std::uint64_t> nearBits_; // near_ as bits, words of 64 rows
    std::vector<std::uint64_t> proven_;   // scratch: rows surely marked, words of 64
    static constexpr std::size_t Chunk = 64;
    std::array<std::int32_t, Chunk> chunk_{}; // scratch: the row bytes of a chunk of points
    // Scratch: the (level, index) of the nodes covering a column, right to left.
    std::vector<std::pair<std::size_t, std::size_t>> nodes_;
};

MarkerColumn::MarkerColumn(const SeriesData& data, const SummaryPyramid* pyramid,
                           const ChartTransform& view, double rowMin, double rowMax, Paths paths)
    : rows_(std::make_unique<Rows>(data, pyramid, view, rowMin, rowMax, paths)) {}

MarkerColumn::MarkerColumn(const SeriesData& data, const SummaryPyramid* pyramid,
                           const ChartTransform& view, double rowMin, double rowMax)
    : MarkerColumn(data, pyramid, view, rowMin, rowMax, Paths{}) {}

MarkerColumn::~MarkerColumn() = default;

bool MarkerColumn::Collect(std::size_t first, std::size_t last) {
    return rows_->Collect(first, last);
}

void MarkerColumn::Prefetch(std::size_t first, std::size_t last) const {
    rows_->Prefetch(first, last);
}

bool MarkerColumn::KeptKnown() const {
    return rows_->KeptKnown();
}

bool MarkerColumn::NextReachesEveryCentre(const MarkerColumn& next) const {
    return rows_->NextReachesEveryCentre(*next.rows_);
}

std::span<const std::uint32_t> MarkerColumn::Kept() const {
    return rows_->Kept();
}

const std::vector<std::uint64_t>& MarkerColumn::NearRows() const {
    return rows_->NearRows();
}

void AppendKeptCentres(const MarkerColumn& column, const MarkerColumn* next, MarkerColumn& exact,
                       const MarkerColumnPoints& points, std::vector<QPoint>& out) {
    const MarkerColumn* told = &column;
    if (!column.KeptKnown()) {
        if (next != nullptr && column.NextReachesEveryCentre(*next)) {
            return;
        }
        exact.Collect(points.First, points.Last);
        told = &exact;
    }
    // Written in place and counted without a branch: in sparse columns
    // whether the next one reaches a centre flips from row to row.
    const std::span<const std::uint32_t> rows = told->Kept();
    const std::size_t before = out.size();
    out.resize(before + rows.size());
    QPoint* at = out.data() + before;
    // The next column's rows as bits, read in place: a call for each of the
    // many centres of a dense column costs more than the rest of the loop.
    const std::uint64_t* const near = next != nullptr ? next->NearRows().data() : nullptr;
    for (const std::uint32_t row : rows) {
        *at = QPoint(points.Pixel, points.RowMin + static_cast<int>(row));
        const bool reached = near != nullptr && ((near[row / 64] >> (row % 64)) & 1U) != 0;
        at += reached ? 0 : 1;
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}
