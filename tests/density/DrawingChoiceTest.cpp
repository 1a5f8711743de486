#include "platform/charts/density/DrawingChoice.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(DrawingChoice, SettingsPickOneWayOfDrawing) {
    using enum DrawingWay;
    struct Row {
        const char* name;
        std::function<void(DrawingSettings&)> change; // from Series1's own settings
        DrawingChoice expected;
    };
    const Row rows[] = {
        {"SmallSquaresOnAThinLine", [](DrawingSettings&) {}, {Covered, true, true}},
        {"SmallSquaresOnATwoPixelLine",
         [](DrawingSettings& s) { s.LineWidth = 2; },
         {Covered, true, true}},
        {"SmallSquaresOnAThickLine",
         [](DrawingSettings& s) { s.LineWidth = 3; },
         {Decimated, true, true}},
        {"SmallSquaresWithoutLine",
         [](DrawingSettings& s) {
             s.LineVisible = false;
             s.LineWidth = 9;
         },
         {Covered, false, true}},
        {"LargerSquares",
         [](DrawingSettings& s) { s.MarkerHorizSize = 2; },
         {Decimated, true, true}},
        {"TallerSquares",
         [](DrawingSettings& s) { s.MarkerVertSize = 2; },
         {Decimated, true, true}},
        {"OtherMarkerStyle",
         [](DrawingSettings& s) { s.RectangleMarkers = false; },
         {Decimated, true, true}},
        {"SquaresWithoutOutline",
         [](DrawingSettings& s) { s.MarkerPenVisible = false; },
         {Decimated, true, true}},
        {"SquaresWithAThickOutline",
         [](DrawingSettings& s) { s.MarkerPenWidth = 2; },
         {Decimated, true, true}},
        {"HollowSquares",
         [](DrawingSettings& s) { s.MarkerBrushSolid = false; },
         {Decimated, true, true}},
        {"LineOnly",
         [](DrawingSettings& s) { s.MarkersVisible = false; },
         {Decimated, true, false}},
        {"NeitherLineNorMarkers",
         [](DrawingSettings& s) {
             s.MarkersVisible = false;
             s.LineVisible = false;
         },
         {Decimated, false, false}},
        {"XNotAscending",
         [](DrawingSettings& s) { s.XAscending = false; },
         {EveryPoint, true, true}},
        {"Gaps", [](DrawingSettings& s) { s.HasGaps = true; }, {EveryPoint, true, true}},
        {"GapsLineOnly",
         [](DrawingSettings& s) {
             s.HasGaps = true;
             s.MarkersVisible = false;
         },
         {EveryPoint, true, false}},
        {"Inactive", [](DrawingSettings& s) { s.Active = false; }, {Nothing, false, false}},
        {"Empty", [](DrawingSettings& s) { s.HasPoints = false; }, {Nothing, false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DrawingSettings settings;
        row.change(settings);
        const DrawingChoice choice = ChooseDrawing(settings);
        EXPECT_EQ(choice.Way, row.expected.Way);
        EXPECT_EQ(choice.Line, row.expected.Line);
        EXPECT_EQ(choice.Markers, row.expected.Markers);
    }
}

} // namespace
