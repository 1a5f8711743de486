#pragma once

/// What decides how a series is drawn, read off the series and its settings.
struct DrawingSettings {
    bool Active = true;
    bool HasPoints = true;
    bool XAscending = true; // x never falls from one point to the next
    bool HasGaps = false;   // some point has an x or y that is not a number
    bool LineVisible = true;
    int LineWidth = 1; // logical pixels
    bool MarkersVisible = true;
    bool RectangleMarkers = true; // the marker style is the rectangle
    int MarkerHorizSize = 1;      // pixels either side of the centre
    int MarkerVertSize = 1;
    bool MarkerPenVisible = true;
    int MarkerPenWidth = 1;
    bool MarkerBrushSolid = true;
};

/// How the picture of the markers is found.
enum class MarkerPicture {
    None,      // no markers
    Cover,     // 3 x 3 squares as the pixels they cover, hiding the line under them
    EachPixel, // one marker at each pixel holding points, at its last point
};

/// The one decision of how a series is drawn; every series goes the same
/// way: the points near the view, the line's polylines and spans per pixel
/// column, then the markers' picture.
struct DrawingChoice {
    bool Line = false; // the line is drawn
    MarkerPicture Markers = MarkerPicture::None;
    // x ordered and every value a number, so that the summaries and the
    // searches over x can be used; otherwise every point is walked.
    bool Summaries = false;

    bool Nothing() const { return !Line && Markers == MarkerPicture::None; }
};

/// How a series with these settings is drawn; the one place that decides.
DrawingChoice ChooseDrawing(const DrawingSettings& settings);
