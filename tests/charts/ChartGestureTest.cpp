/*
 * Sends mouse events to a chart and checks how its view answers: a left drag to the lower right
 * zooms in, the other left drags tested undo the zoom, a right drag scrolls and a middle drag does
 * nothing. The fixture loads eleven points and notes the bottom axis minimum at each ViewChanged,
 * so tests can count view changes as well as read the final one. Expected ranges are worked out
 * from the transform held before the gesture. After an animated zoom, FinishAnimation has to run
 * before the end state is read.
 */
#include "platform/charts/ChartLayout.h"
#include "platform/charts/math/ChartTransform.h"
#include "tests/charts/ChartTestSupport.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A chart showing the points (i, i) for i = 0..10, recording every view the
// chart shows after a gesture.
class ChartGesture : public ::testing::Test {
protected:
    // The points are added before the signal is connected, so view changes caused by loading do
    // not end up in frames.
    ChartGesture() {
        window.Series1->Clear();
        for (int i = 0; i <= 10; ++i) {
            window.Series1->AddXY(i, i, QString(), LoadedPointColor);
        }
        QObject::connect(&chart, &TChart::ViewChanged,
                         [this] { frames.push_back(chart.BottomAxis()->Minimum()); });
    }

    // False as soon as either axis has a fixed range.
    bool Automatic() const {
        return chart.LeftAxis()->Automatic() && chart.BottomAxis()->Automatic();
    }

    Chart1Window window;
    // Bound to the chart inside window, so window must stay declared above it: members are
    // initialised in the order of declaration.
    TChart& chart = *window.Chart;
    std::vector<double> frames; // bottom axis minimum after each view change
};

struct ZoomRow {
    const char* name;
    bool animated;
    int steps;
    // View changes from the press to the end of the animation. An immediate zoom makes one,
    // whatever steps says.
    int expectedFrames;
};

TEST_F(ChartGesture, DraggingTowardsTheLowerRightZoomsToTheRectangle) {
    const ZoomRow rows[] = {
        {"AnimatedInDefaultSteps", true, 8, 8},
        {"AnimatedInThreeSteps", true, 3, 3},
        {"Immediate", false, 8, 1},
    };
    for (const ZoomRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one chart. The zoom of the row before is undone and its animation run out
        // before frames is cleared, or those steps would be counted for this row.
        chart.UndoZoom();
        FinishAnimation(chart);
        frames.clear();
        chart.SetAnimatedZoom(row.animated);
        chart.SetAnimatedZoomSteps(row.steps);
        const ChartTransform before = chart.Transform();
        const QPoint from(200, 150);
        const QPoint to(500, 350);
        // Computed before the drag, because the same pixels stand for other values once the view
        // has zoomed.
        const auto [x, y] = ZoomedRanges(before, QRectF(QPointF(from), QPointF(to)));

        Drag(chart, Qt::LeftButton, from, to);
        EXPECT_EQ(chart.Animating(), row.animated);
        FinishAnimation(chart);

        ASSERT_EQ(static_cast<int>(frames.size()), row.expectedFrames);
        if (row.expectedFrames > 1) {
            // The first frame lies between the old view and the new one.
            EXPECT_GT(frames.front(), before.XRange().Min);
            EXPECT_LT(frames.front(), x.Min);
        }
        EXPECT_FALSE(Automatic());
        EXPECT_DOUBLE_EQ(chart.BottomAxis()->Minimum(), x.Min);
        EXPECT_DOUBLE_EQ(chart.BottomAxis()->Maximum(), x.Max);
        EXPECT_DOUBLE_EQ(chart.LeftAxis()->Minimum(), y.Min);
        EXPECT_DOUBLE_EQ(chart.LeftAxis()->Maximum(), y.Max);
        // Zooming changes the axes only; the points stay as they were.
        EXPECT_EQ(window.Series1->Count(), 11);
        EXPECT_EQ(window.Series1->YValue(10), 10);
    }
}

TEST_F(ChartGesture, RubberBandFollowsTheMouseWhileTheButtonIsHeld) {
    const QPoint from(200, 150);
    const QPoint to(500, 350);
    // Counts black pixels in row 150 from column 200 to 500, where the top edge of the rubber band
    // will lie. The chart may have black of its own there, so later counts are compared with the
    // first.
    const auto blackOnBandTop = [&] {
        const QImage image = Grab(chart);
        int count = 0;
        for (int x = from.x(); x <= to.x(); ++x) {
            count += PixelAt(image, QPointF(x, from.y())) == QColor(0, 0, 0) ? 1 : 0;
        }
        return count;
    };
    const int before = blackOnBandTop();
    SendMouse(chart, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(chart, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    // More than 50 of the 301 pixels must have turned black; the outline need not be solid.
    EXPECT_GT(blackOnBandTop(), before + 50);
    SendMouse(chart, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    FinishAnimation(chart);
    // The zoomed chart may cross this row in other places than before, so the count is held below
    // a bound and not to the old number.
    EXPECT_LT(blackOnBandTop(), before + 50);
}

TEST_F(ChartGesture, DraggingAnyOtherWayUndoesTheZoom) {
    // The view before any zoom, which each undo has to bring back exactly.
    const ChartTransform automatic = chart.Transform();
    const QPoint centre(400, 250);
    struct Row {
        const char* name;
        QPoint to;
    };
    // Widget y grows downwards, so -80 is up: "UpAndLeft" ends at (300, 170).
    const Row rows[] = {
        {"UpAndLeft", centre + QPoint(-100, -80)},
        {"UpAndRight", centre + QPoint(100, -80)},
        {"DownAndLeft", centre + QPoint(-100, 80)},
        {"StraightLeft", centre + QPoint(-100, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The zoom is set up without animation so that it is complete before the drag begins.
        // Animation is then turned on again, so the undo is tested in its animated form.
        chart.SetAnimatedZoom(false);
        chart.ZoomRect(QRectF(300, 200, 100, 100));
        ASSERT_FALSE(Automatic());
        chart.SetAnimatedZoom(true);

        Drag(chart, Qt::LeftButton, centre, row.to);
        FinishAnimation(chart);

        EXPECT_TRUE(Automatic());
        const ChartTransform after = chart.Transform();
        EXPECT_EQ(after.XRange(), automatic.XRange());
        EXPECT_EQ(after.YRange(), automatic.YRange());
    }
}

TEST_F(ChartGesture, RightDragScrollsTheContentAlongWithTheMouse) {
    const ChartTransform before = chart.Transform();
    const QPoint from(300, 200);
    const QPoint delta(50, 30);
    const auto [x, y] = ScrolledRanges(before, QPointF(delta));

    SendMouse(chart, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    // Two moves, to (25, 15) and then (50, 30) from the start. The view must end 50 and 30 pixels
    // on; adding up both distances would give 75 and 45.
    SendMouse(chart, QEvent::MouseMove, from + delta / 2, Qt::NoButton, Qt::RightButton);
    SendMouse(chart, QEvent::MouseMove, from + delta, Qt::NoButton, Qt::RightButton);
    // Under the mouse, the content moved exactly as far as the mouse did.
    const QPointF moved = chart.Transform().PlotToPixels(5, 5) - before.PlotToPixels(5, 5);
    EXPECT_NEAR(moved.x(), delta.x(), 1e-6);
    EXPECT_NEAR(moved.y(), delta.y(), 1e-6);
    EXPECT_NEAR(chart.BottomAxis()->Minimum(), x.Min, 1e-9);
    EXPECT_NEAR(chart.BottomAxis()->Maximum(), x.Max, 1e-9);
    EXPECT_NEAR(chart.LeftAxis()->Minimum(), y.Min, 1e-9);
    EXPECT_NEAR(chart.LeftAxis()->Maximum(), y.Max, 1e-9);
    SendMouse(chart, QEvent::MouseButtonRelease, from + delta, Qt::RightButton, Qt::NoButton);

    // Letting go moves nothing: the point under the mouse is the one that
    // was under it when the button went down.
    EXPECT_FALSE(Automatic());
    const QPointF released = chart.Transform().PlotToPixels(5, 5) - before.PlotToPixels(5, 5);
    EXPECT_NEAR(released.x(), delta.x(), 1e-6);
    EXPECT_NEAR(released.y(), delta.y(), 1e-6);
    const QPointF under = chart.Transform().PixelsToPlot(QPointF(from + delta));
    EXPECT_NEAR(under.x(), before.PixelsToPlot(QPointF(from)).x(), 1e-9);
    EXPECT_NEAR(under.y(), before.PixelsToPlot(QPointF(from)).y(), 1e-9);
    EXPECT_EQ(window.Series1->XValue(5), 5);
    EXPECT_EQ(window.Series1->YValue(5), 5);
}

TEST_F(ChartGesture, ScrollMovesTheMarkersExactlyAsFarAsTheMouse) {
    const QColor green(41, 214, 71); // the centre of a loaded point's marker
    // Finds marker centres row by row, so they come out ordered by y and then x. Shifting them all
    // by the same distance keeps that order, which lets the lists below be compared directly.
    const auto centres = [&] {
        const QImage image = Grab(chart);
        std::vector<QPoint> found;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) == green) {
                    found.emplace_back(x, y);
                }
            }
        }
        return found;
    };
    const QRect wall = ComputeChartLayout(chart).Wall;
    const std::vector<QPoint> before = centres();
    // One centre for each loaded point; a hidden or merged marker would spoil the comparison.
    ASSERT_EQ(before.size(), 11U);
    // A point that lies on a pixel's edge is drawn on either side of it as
    // the last bit of its place falls; every other marker moves exactly.
    std::vector<QPoint> onEdge;
    for (int i = 0; i <= 10; ++i) {
        const QPointF place = chart.Transform().PlotToPixels(i, i);
        // True within a millionth of a whole number: 212.0000001 counts, 212.4 does not.
        const auto onWhole = [](double v) {
            return std::abs(v - std::round(v)) < 1e-6;
        };
        if (onWhole(place.x()) || onWhole(place.y())) {
            onEdge.emplace_back(static_cast<int>(std::floor(place.x())),
                                static_cast<int>(std::floor(place.y())));
        }
    }
    // Takes a position from before the drag, so callers subtract delta first from anything found
    // later.
    const auto wasOnEdge = [&](QPoint centre) {
        return std::find(onEdge.begin(), onEdge.end(), centre) != onEdge.end();
    };
    const QPoint from(300, 200);
    const QPoint delta(100, 60);

    SendMouse(chart, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    SendMouse(chart, QEvent::MouseMove, from + delta / 2, Qt::NoButton, Qt::RightButton);
    SendMouse(chart, QEvent::MouseMove, from + delta, Qt::NoButton, Qt::RightButton);
    // The labels of the new view want another frame; the drag keeps the old.
    ASSERT_NE(ComputeChartLayout(chart).Wall, wall);
    // Where the markers that lay on no pixel's edge are now, less the drag.
    const auto Moved = [&] {
        std::vector<QPoint> moved;
        for (const QPoint& centre : centres()) {
            // The two extra checks catch an edge marker now drawn one pixel higher or further
            // left. If (300, 200) was noted and the marker comes back as (300, 199), adding (0, 1)
            // finds it.
            if (!wasOnEdge(centre - delta) && !wasOnEdge(centre - delta + QPoint(0, 1)) &&
                !wasOnEdge(centre - delta + QPoint(1, 0))) {
                moved.push_back(centre - delta);
            }
        }
        return moved;
    };
    std::vector<QPoint> expected;
    for (const QPoint& centre : before) {
        // Keeps the markers that are still well inside the frame after the move. A centre at least
        // two pixels in leaves its one-pixel outline clear of the wall's edge.
        if (!wasOnEdge(centre) && wall.adjusted(2, 2, -2, -2).contains(centre + delta)) {
            expected.push_back(centre);
        }
    }
    // Ensures that the comparison covers enough markers to mean something.
    ASSERT_GE(expected.size(), 5U);
    EXPECT_EQ(Moved(), expected);

    // Once the drag ends the frame fits the labels again, and the markers
    // stay where the drag left them.
    SendMouse(chart, QEvent::MouseButtonRelease, from + delta, Qt::RightButton, Qt::NoButton);
    const ChartLayout after = ComputeChartLayout(chart);
    EXPECT_NE(after.Wall, wall);
    // The chart must now use the newly computed layout and no longer the frame held during the
    // drag.
    EXPECT_EQ(chart.Transform().PlotRect(), after.Plot);
    EXPECT_EQ(Moved(), expected);
}

// Sets the desktop's drag distance for the life of the guard.
class DragDistance {
public:
    // The distance belongs to the whole application, so it is put back at the end to keep other
    // tests unaffected. previous_ is initialised before this body runs and so holds the old value.
    explicit DragDistance(int pixels) { QApplication::setStartDragDistance(pixels); }
    ~DragDistance() { QApplication::setStartDragDistance(previous_); }
    // A copy would restore the distance a second time, at the end of its own life.
    DragDistance(const DragDistance&) = delete;
    DragDistance& operator=(const DragDistance&) = delete;

private:
    const int previous_ = QApplication::startDragDistance();
};

// A move of `length` pixels, counted as Qt counts the drag distance (along x
// plus along y), in the direction of the signs of `direction`.
QPoint MoveOf(int length, QPoint direction) {
    // An odd length gives its spare pixel to y: 25 along (-1, 1) becomes (-12, 13), which still
    // adds up to 25.
    if (direction.x() != 0 && direction.y() != 0) {
        return {direction.x() * (length / 2), direction.y() * (length - length / 2)};
    }
    return direction * length;
}

TEST_F(ChartGesture, DragsCountOnceTheyReachTheDesktopDragDistance) {
    struct Gesture {
        const char* name;
        Qt::MouseButton button;
        QPoint direction;
        bool zoomedBefore;
    };
    const Gesture gestures[] = {
        {"Zoom", Qt::LeftButton, QPoint(1, 1), false},
        {"Undo", Qt::LeftButton, QPoint(-1, -1), true},
        {"ScrollAcross", Qt::RightButton, QPoint(1, 0), false},
        {"ScrollDiagonally", Qt::RightButton, QPoint(-1, 1), false},
    };
    const QPoint from(300, 200);
    // Without animation the view is final when Drag returns, so no waiting is needed below.
    chart.SetAnimatedZoom(false);
    // The second distance shows that the chart reads the current setting. The first is read before
    // any guard changes it.
    for (const int distance : {QApplication::startDragDistance(), 25}) {
        const DragDistance desktop(distance);
        for (const Gesture& gesture : gestures) {
            // One pixel short and exactly enough: at distance 25, a move of 24 must leave the view
            // and a move of 25 must change it.
            for (const int length : {distance - 1, distance}) {
                SCOPED_TRACE(testing::Message()
                             << gesture.name << ", distance " << distance << ", moved " << length);
                chart.UndoZoom();
                // Undoing shows as a change only if there is a zoom to undo.
                if (gesture.zoomedBefore) {
                    chart.ZoomRect(QRectF(300, 200, 100, 100));
                }
                const ChartTransform before = chart.Transform();
                // Cleared after the set-up, whose own view changes must not count.
                frames.clear();

                Drag(chart, gesture.button, from, from + MoveOf(length, gesture.direction));

                const bool changed = chart.Transform().XRange() != before.XRange() ||
                                     chart.Transform().YRange() != before.YRange();
                EXPECT_EQ(changed, length >= distance);
                // A drag that is too short must not even change the view for a moment.
                EXPECT_EQ(frames.empty(), length < distance);
            }
        }
    }
}

TEST_F(ChartGesture, MiddleButtonDragLeavesTheView) {
    const ChartTransform before = chart.Transform();
    Drag(chart, Qt::MiddleButton, QPoint(300, 200), QPoint(500, 350));
    FinishAnimation(chart);
    // Catches a change that was made and then taken back, which comparing the ranges alone would
    // miss.
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(Automatic());
    EXPECT_EQ(chart.Transform().XRange(), before.XRange());
    EXPECT_EQ(chart.Transform().YRange(), before.YRange());
}

TEST_F(ChartGesture, ClearingTheSeriesFitsTheAxesToWhatComesNext) {
    struct Row {
        const char* name;
        bool stillAnimating;
    };
    // The second row reloads the series while the zoom is still running.
    for (const Row& row : {Row{"AfterZoom", false}, Row{"DuringZoomAnimation", true}}) {
        SCOPED_TRACE(row.name);
        chart.SetAnimatedZoom(row.stillAnimating);
        chart.ZoomRect(QRectF(300, 200, 100, 100));
        ASSERT_EQ(chart.Animating(), row.stillAnimating);

        // The new values lie far from the first ones, 0 to 10, so an axis still fitted to those
        // would fail the bounds below.
        Load(*window.Series1, {100, 104, 102});

        // An animation left running could move the view away from the new points.
        EXPECT_FALSE(chart.Animating());
        EXPECT_TRUE(Automatic());
        const ChartTransform view = chart.Transform();
        EXPECT_LT(view.XRange().Min, 0);
        EXPECT_GT(view.XRange().Max, 2);
        EXPECT_LT(view.YRange().Min, 100);
        EXPECT_GT(view.YRange().Max, 104);
        // The values span 4, so the margins above and below them must add up to less than 1.
        EXPECT_LT(view.YRange().Max - view.YRange().Min, 5);
    }
}

} // namespace
