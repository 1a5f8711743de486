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
    DrawingChoice choice;
    choice.Line = settings.LineVisible;
    // The summaries and the cover need x ascending and every value a number.
    choice.Summaries = settings.XAscending && !settings.HasGaps;
    if (!settings.MarkersVisible) {
        choice.Markers = MarkerPicture::None;
    } else if (choice.Summaries && SmallSquares(settings) &&
               (!choice.Line || settings.LineWidth <= MaxCoveredLineWidth)) {
        choice.Markers = MarkerPicture::Cover;
    } else {
        choice.Markers = MarkerPicture::EachPixel;
    }
    return choice;
}
