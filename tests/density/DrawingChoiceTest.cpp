/*
 * Checks which way of drawing ChooseDrawing picks for a table of settings. A row takes default
 * DrawingSettings, applies its change and states the expected line flag, marker picture and
 * summaries flag, which are then compared one by one.
 */
#include "platform/charts/density/DrawingChoice.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(DrawingChoice, SettingsPickOneWayOfDrawing) {
    using enum MarkerPicture;
    struct Row {
        const char* name;
        std::function<void(DrawingSettings&)> change; // from Series1's own settings
        DrawingChoice expected;
    };
    // The widths 2 and 3 sit on the two sides of a limit: up to 2 px small squares are expected as
    // Cover, from 3 px as EachPixel.
    const Row rows[] = {
        {"SmallSquaresOnAThinLine", [](DrawingSettings&) {}, {true, Cover, true}},
        {"SmallSquaresOnATwoPixelLine",
         [](DrawingSettings& s) { s.LineWidth = 2; },
         {true, Cover, true}},
        {"SmallSquaresOnAThickLine",
         [](DrawingSettings& s) { s.LineWidth = 3; },
         {true, EachPixel, true}},
        {"SmallSquaresWithoutLine",
         [](DrawingSettings& s) {
             // A width of 9 would rule out Cover if the line were shown, so this row proves that a
             // hidden line's width is ignored.
             s.LineVisible = false;
             s.LineWidth = 9;
         },
         {false, Cover, true}},
        {"LargerSquares",
         [](DrawingSettings& s) { s.MarkerHorizSize = 2; },
         {true, EachPixel, true}},
        {"TallerSquares",
         [](DrawingSettings& s) { s.MarkerVertSize = 2; },
         {true, EachPixel, true}},
        {"OtherMarkerStyle",
         [](DrawingSettings& s) { s.RectangleMarkers = false; },
         {true, EachPixel, true}},
        {"SquaresWithoutOutline",
         [](DrawingSettings& s) { s.MarkerPenVisible = false; },
         {true, EachPixel, true}},
        {"SquaresWithAThickOutline",
         [](DrawingSettings& s) { s.MarkerPenWidth = 2; },
         {true, EachPixel, true}},
        {"HollowSquares",
         [](DrawingSettings& s) { s.MarkerBrushSolid = false; },
         {true, EachPixel, true}},
        {"LineOnly", [](DrawingSettings& s) { s.MarkersVisible = false; }, {true, None, true}},
        {"NeitherLineNorMarkers",
         [](DrawingSettings& s) {
             // Summaries stay on although nothing is drawn: they follow from the points, not from
             // what is visible.
             s.MarkersVisible = false;
             s.LineVisible = false;
         },
         {false, None, true}},
        {"SmallSquaresOnPointsInNoOrder",
         [](DrawingSettings& s) { s.XAscending = false; },
         {true, EachPixel, false}},
        {"Gaps", [](DrawingSettings& s) { s.HasGaps = true; }, {true, EachPixel, false}},
        {"GapsLineOnly",
         [](DrawingSettings& s) {
             // Gaps turn summaries off even with no markers to draw.
             s.HasGaps = true;
             s.MarkersVisible = false;
         },
         {true, None, false}},
        {"Inactive", [](DrawingSettings& s) { s.Active = false; }, {false, None, false}},
        {"Empty", [](DrawingSettings& s) { s.HasPoints = false; }, {false, None, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Fresh settings for each row keep one row's change from leaking into the next.
        DrawingSettings settings;
        row.change(settings);
        const DrawingChoice choice = ChooseDrawing(settings);
        EXPECT_EQ(choice.Line, row.expected.Line);
        EXPECT_EQ(choice.Markers, row.expected.Markers);
        EXPECT_EQ(choice.Summaries, row.expected.Summaries);
    }
}

} // namespace
