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

/// The ways of drawing a series.
enum class DrawingWay {
    Nothing,    // inactive or empty
    EveryPoint, // each segment and marker, for series the summaries cannot take
    Decimated,  // per pixel column from the summaries: line spans, marker pixels
    Covered,    // 3 x 3 markers as pixel runs, only the line they leave uncovered stroked
};

struct DrawingChoice {
    DrawingWay Way = DrawingWay::Nothing;
    bool Line = false;    // the line is stroked
    bool Markers = false; // markers are drawn
};

/// How a series with these settings is drawn; the one place that decides.
DrawingChoice ChooseDrawing(const DrawingSettings& settings);
