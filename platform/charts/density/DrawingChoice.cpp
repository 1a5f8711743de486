#include "platform/charts/density/DrawingChoice.h"

namespace {

// The widest line whose strokes between the points of a steady column the
// 3 x 3 markers at those points still hide: one pixel either side.
constexpr int MaxCoveredLineWidth = 2;

// The 3 x 3 squares, outlined and filled, whose picture the marker cover
// finds without drawing each.
bool SmallSquares(const DrawingSettings& s) {
    return s.MarkersVisible && s.RectangleMarkers && s.MarkerHorizSize == 1 &&
           s.MarkerVertSize == 1 && s.MarkerPenVisible && s.MarkerPenWidth == 1 &&
           s.MarkerBrushSolid;
}

} // namespace

DrawingChoice ChooseDrawing(const DrawingSettings& settings) {
    if (!settings.Active || !settings.HasPoints) {
        return {};
    }
    const bool line = settings.LineVisible;
    const bool markers = settings.MarkersVisible;
    // The summaries need x ascending and every value a number.
    if (!settings.XAscending || settings.HasGaps) {
        return {DrawingWay::EveryPoint, line, markers};
    }
    if (SmallSquares(settings) && (!line || settings.LineWidth <= MaxCoveredLineWidth)) {
        return {DrawingWay::Covered, line, true};
    }
    return {DrawingWay::Decimated, line, markers};
}
