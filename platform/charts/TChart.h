#pragma once

#include "platform/charts/SeriesOwner.h"
#include "platform/charts/TChartAxis.h"
#include "platform/charts/TChartLegend.h"
#include "platform/charts/TChartTitle.h"
#include "platform/charts/TChartWall.h"
#include "platform/charts/math/AxisRange.h"
#include "platform/forms/RepaintScheduler.h"
#include "platform/forms/TColor.h"
#include "platform/forms/TControl.h"

#include <QPoint>
#include <QRectF>
#include <QTimer>
#include <cstddef>
#include <optional>
#include <vector>

class ChartTransform;
class DescriptionAnnouncer;
class TLineSeries;

// A chart panel that draws its series itself: bevelled panel, title, back
// wall, left and bottom axes with ticks, grid and labels, the lines with their
// markers, and an optional legend. The mouse zooms (left button dragged
// towards the lower right), undoes the zoom (dragged any other way) and
// scrolls (right button); these change only the view, never the points.
class TChart : public TControl, private SeriesOwner {
    Q_OBJECT
    Q_PROPERTY(TChartTitle* Title READ Title CONSTANT)
    Q_PROPERTY(TChartAxis* LeftAxis READ LeftAxis CONSTANT)
    Q_PROPERTY(TChartAxis* BottomAxis READ BottomAxis CONSTANT)
    Q_PROPERTY(TChartLegend* Legend READ Legend CONSTANT)
    Q_PROPERTY(TChartWall* BackWall READ BackWall CONSTANT)
    Q_PROPERTY(bool View3D READ View3D WRITE SetView3D)
    Q_PROPERTY(bool AnimatedZoom READ AnimatedZoom WRITE SetAnimatedZoom)
    Q_PROPERTY(int AnimatedZoomSteps READ AnimatedZoomSteps WRITE SetAnimatedZoomSteps)
    Q_PROPERTY(bool AllowZoom READ AllowZoom WRITE SetAllowZoom)
    Q_PROPERTY(TPanningMode AllowPanning READ AllowPanning WRITE SetAllowPanning)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TPanelBevel BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(TPanelBevel BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)

public:
    enum TPanelBevel { bvNone, bvLowered, bvRaised };
    Q_ENUM(TPanelBevel)
    enum TBorderStyle { bsNone, bsSingle };
    Q_ENUM(TBorderStyle)
    enum TPanningMode { pmNone, pmHorizontal, pmVertical, pmBoth };
    Q_ENUM(TPanningMode)

    explicit TChart(QWidget* parent = nullptr);
    ~TChart() override;
    TChart(const TChart&) = delete;
    TChart& operator=(const TChart&) = delete;

    TChartTitle* Title() const { return title_; }
    TChartAxis* LeftAxis() const { return leftAxis_; }
    TChartAxis* BottomAxis() const { return bottomAxis_; }
    TChartLegend* Legend() const { return legend_; }
    TChartWall* BackWall() const { return backWall_; }
    /// Draws the back wall with depth (a floor and a left wall receding to
    /// it); the series stay in the front plane.
    bool View3D() const { return view3D_; }
    void SetView3D(bool view3D);
    /// Zooming and undoing a zoom move the axes in AnimatedZoomSteps repaints
    /// driven by a timer instead of at once.
    bool AnimatedZoom() const { return animatedZoom_; }
    void SetAnimatedZoom(bool animated);
    /// Number of repaints of an animated zoom (8 unless set; at least 1).
    int AnimatedZoomSteps() const { return animatedZoomSteps_; }
    void SetAnimatedZoomSteps(int steps);
    bool AllowZoom() const { return allowZoom_; }
    void SetAllowZoom(bool allow);
    /// The directions the right-button drag scrolls in.
    TPanningMode AllowPanning() const { return allowPanning_; }
    void SetAllowPanning(TPanningMode mode);
    /// The panel's background, behind everything not filled otherwise.
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TPanelBevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel bevel);
    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel bevel);
    /// Width of each bevel in logical pixels.
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);

    int SeriesCount() const;
    /// The series at `index` in the order they were added; Exception for an
    /// index outside [0, SeriesCount()). A const chart hands out its series
    /// const, so that what reads it (painting) cannot change them.
    TLineSeries* Series(int index);
    const TLineSeries* Series(int index) const;
    /// Makes a new empty series owned by this chart, at the end of the list.
    TLineSeries* AddSeries();

    /// The mapping between data and widget pixels (logical) that the next
    /// paint will use, for the current size, settings, points and view.
    ChartTransform Transform() const;

    /// Zooms to the data under `pixelRect` (widget pixels), animated when
    /// AnimatedZoom is set. An empty rectangle does nothing.
    void ZoomRect(const QRectF& pixelRect);
    /// Back to automatic axes, animated when AnimatedZoom is set.
    void UndoZoom();
    /// Moves the view so that the content follows a mouse movement of
    /// `pixelDelta`, at once, within the directions AllowPanning permits.
    void ScrollBy(QPointF pixelDelta);
    /// Whether a zoom animation is still running.
    bool Animating() const { return animation_.isActive(); }
    /// Whether a paint or a request for one ran out of memory and the chart
    /// is to ask for its paint again shortly.
    bool RepaintPending() const { return repaint_.Pending(); }

signals:
    /// The shown axis ranges changed by zoom, scroll or undo; emitted once per
    /// animation step.
    void ViewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Drag { None, Zoom, Scroll };

    void ChangePending() override;
    void SeriesCleared() override;
    void SeriesDestroyed(const TLineSeries* series) override;
    TChart& OwnerChart() override { return *this; }
    std::size_t SeriesPosition(int index) const;
    void StopAnimation();
    void AnimateTo(AxisRange x, AxisRange y, bool backToAutomatic);
    void AnimationStep();
    void SetView(AxisRange x, AxisRange y);
    /// After a scroll drag: the layout for the labels again, the content kept
    /// where the drag's mapping `dragged` put it.
    void FitFrameKeepingContent(const ChartTransform& dragged);
    std::optional<QRect> RubberBand() const;
    void PaintFailed() noexcept;
    void GestureFailed() noexcept;

    TChartTitle* const title_;
    TChartAxis* const leftAxis_;
    TChartAxis* const bottomAxis_;
    TChartLegend* const legend_;
    TChartWall* const backWall_;
    bool view3D_ = true;
    bool animatedZoom_ = false;
    int animatedZoomSteps_ = 8;
    bool allowZoom_ = true;
    TPanningMode allowPanning_ = pmBoth;
    TColor color_ = clBtnFace;
    TPanelBevel bevelInner_ = bvNone;
    TPanelBevel bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    TBorderStyle borderStyle_ = bsNone;

    std::vector<TLineSeries*> series_;

    Drag drag_ = Drag::None;
    QPoint dragStart_;   // widget pixels, where the button went down
    QPoint dragCurrent_; // widget pixels, the last position the mouse reported
    QPoint scrolledTo_;  // widget pixels, where the view last followed the mouse
    // While a scroll drag runs the plot keeps the place it had when it began,
    // so that labels growing or shrinking cannot shift it under the mouse.
    std::optional<QRect> scrollWall_;
    bool dragActive_ = false; // moved far enough to count as a drag

    QTimer animation_;
    int animationStep_ = 0;
    AxisRange fromX_{};
    AxisRange fromY_{};
    AxisRange toX_{};
    AxisRange toY_{};
    bool animationToAutomatic_ = false;

    DescriptionAnnouncer* const announcer_; // a child of the chart
    RepaintScheduler repaint_{*this};
};
