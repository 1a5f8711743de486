#include "platform/charts/TChart.h"

#include "platform/charts/ChartAccessible.h"
#include "platform/charts/ChartLayout.h"
#include "platform/charts/ChartPainter.h"
#include "platform/charts/DescriptionAnnouncer.h"
#include "platform/charts/FocusFrame.h"
#include "platform/charts/TLineSeries.h"
#include "platform/charts/math/AxisLabelFormat.h"
#include "platform/charts/math/ChartTransform.h"
#include "platform/forms/HandlerErrors.h"
#include "platform/rtl/Exception.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <new>
#include <string>

namespace {

constexpr int AnimationFrameMilliseconds = 15;

// A shorter drag is a click that wobbled, and does nothing: the desktop's own
// drag distance, measured as Qt's widgets measure it.
bool FarEnough(QPoint from, QPoint to) {
    return (to - from).manhattanLength() >= QApplication::startDragDistance();
}

// Zooming stops where the labels could no longer tell the ends apart.
AxisRange ZoomLimit(AxisRange range, const TChartAxis& axis) {
    return WidenToAtLeast(range, 2 * AxisValueResolution(axis.AxisValuesFormat()));
}

} // namespace

TChart::TChart(QWidget* parent)
    : TControl(parent), title_(new TChartTitle(this)), leftAxis_(new TChartAxis(this)),
      bottomAxis_(new TChartAxis(this)), legend_(new TChartLegend(this)),
      backWall_(new TChartWall(this)),
      // A view still moving is told once it has come to rest.
      announcer_(new DescriptionAnnouncer(
          this, [this] { return !Animating() && drag_ != Drag::Scroll; })) {
    InstallChartAccessible();
    setFocusPolicy(Qt::StrongFocus);
    // Everything is painted, the panel included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const auto repaint = [this] {
        repaint_.Request();
    };
    connect(title_, &TChartTitle::Changed, this, repaint);
    connect(leftAxis_, &TChartAxis::Changed, this, repaint);
    connect(bottomAxis_, &TChartAxis::Changed, this, repaint);
    connect(legend_, &TChartLegend::Changed, this, repaint);
    connect(backWall_, &TChartWall::Changed, this, repaint);
    animation_.setInterval(AnimationFrameMilliseconds);
    connect(&animation_, &QTimer::timeout, this, &TChart::AnimationStep);
    connect(this, &TChart::ViewChanged, announcer_, &DescriptionAnnouncer::Request);
}

TChart::~TChart() {
    // The series would die after this body as QObject children, reaching back
    // into a chart that is half gone; they go first, while it is whole.
    while (!series_.empty()) {
        delete series_.back();
    }
}

void TChart::SetView3D(bool view3D) {
    view3D_ = view3D;
    update();
}

void TChart::SetAnimatedZoom(bool animated) {
    animatedZoom_ = animated;
    update();
}

void TChart::SetAnimatedZoomSteps(int steps) {
    animatedZoomSteps_ = std::max(steps, 1);
    update();
}

void TChart::SetAllowZoom(bool allow) {
    allowZoom_ = allow;
}

void TChart::SetAllowPanning(TPanningMode mode) {
    allowPanning_ = mode;
}

void TChart::SetColor(TColor color) {
    color_ = color;
    update();
}

void TChart::SetBevelInner(TPanelBevel bevel) {
    bevelInner_ = bevel;
    update();
}

void TChart::SetBevelOuter(TPanelBevel bevel) {
    bevelOuter_ = bevel;
    update();
}

void TChart::SetBevelWidth(int width) {
    bevelWidth_ = std::max(width, 0);
    update();
}

void TChart::SetBorderStyle(TBorderStyle style) {
    borderStyle_ = style;
    update();
}

int TChart::SeriesCount() const {
    return static_cast<int>(series_.size());
}

TLineSeries* TChart::Series(int index) {
    return series_[SeriesPosition(index)];
}

const TLineSeries* TChart::Series(int index) const {
    return series_[SeriesPosition(index)];
}

std::size_t TChart::SeriesPosition(int index) const {
    if (index < 0 || index >= SeriesCount()) {
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    }
    return static_cast<std::size_t>(index);
}

TLineSeries* TChart::AddSeries() {
    auto* const series = new TLineSeries(this, *this);
    series_.push_back(series);
    update();
    return series;
}

void TChart::SeriesDestroyed(const TLineSeries* series) {
    std::erase(series_, series);
    repaint_.Request();
}

void TChart::ChangePending() {
    repaint_.Request();
    announcer_->Request();
}

void TChart::SeriesCleared() try {
    announcer_->Request();
    // New points are shown whole: whatever view the user had goes.
    StopAnimation();
    const bool zoomed = !leftAxis_->Automatic() || !bottomAxis_->Automatic();
    leftAxis_->SetAutomatic(true);
    bottomAxis_->SetAutomatic(true);
    if (zoomed) {
        emit ViewChanged();
    }
    repaint_.Request();
} catch (const std::bad_alloc&) {
    // The points are gone or replaced already, and the axes are automatic:
    // only a listener of ViewChanged found no memory. What the chart holds
    // must still reach the screen.
    repaint_.Failed();
}

ChartTransform TChart::Transform() const {
    const ChartLayout layout = ComputeChartLayout(*this, false, scrollWall_);
    return {layout.Plot, layout.X, layout.Y};
}

void TChart::ZoomRect(const QRectF& pixelRect) {
    const QRectF rect = pixelRect.normalized();
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    const auto [x, y] = ZoomedRanges(Transform(), rect);
    AnimateTo(ZoomLimit(x, *bottomAxis_), ZoomLimit(y, *leftAxis_), false);
}

void TChart::UndoZoom() {
    const ChartLayout automatic = ComputeChartLayout(*this, true);
    AnimateTo(automatic.X, automatic.Y, true);
}

void TChart::ScrollBy(QPointF pixelDelta) {
    if (allowPanning_ == pmNone) {
        return;
    }
    if (allowPanning_ == pmVertical) {
        pixelDelta.setX(0);
    }
    if (allowPanning_ == pmHorizontal) {
        pixelDelta.setY(0);
    }
    StopAnimation();
    const auto [x, y] = ScrolledRanges(Transform(), pixelDelta);
    SetView(x, y);
    emit ViewChanged();
}

void TChart::StopAnimation() {
    animation_.stop();
}

void TChart::AnimateTo(AxisRange x, AxisRange y, bool backToAutomatic) {
    StopAnimation();
    const ChartTransform now = Transform();
    fromX_ = now.XRange();
    fromY_ = now.YRange();
    toX_ = x;
    toY_ = y;
    animationToAutomatic_ = backToAutomatic;
    animationStep_ = 0;
    if (animatedZoom_ && animatedZoomSteps_ > 1) {
        animation_.start();
        return;
    }
    AnimationStep();
}

void TChart::AnimationStep() {
    ++animationStep_;
    // Without the timer running there is one step, straight to the target.
    const int steps = animation_.isActive() ? animatedZoomSteps_ : 1;
    SetView(InterpolateRange(fromX_, toX_, animationStep_, steps),
            InterpolateRange(fromY_, toY_, animationStep_, steps));
    if (animationStep_ >= steps) {
        StopAnimation();
        if (animationToAutomatic_) {
            leftAxis_->SetAutomatic(true);
            bottomAxis_->SetAutomatic(true);
        }
    }
    emit ViewChanged();
}

void TChart::FitFrameKeepingContent(const ChartTransform& dragged) {
    // Each edge of the frame the labels now want shows the value the drag's
    // mapping puts there, so that nothing moves when the mouse lets go. The
    // labels of those ranges may want yet another frame; a few rounds settle
    // it.
    constexpr int Rounds = 3;
    for (int round = 0; round < Rounds; ++round) {
        const ChartLayout layout = ComputeChartLayout(*this);
        const AxisRange x{dragged.PixelToX(layout.Plot.left()),
                          dragged.PixelToX(layout.Plot.right())};
        const AxisRange y{dragged.PixelToY(layout.Plot.bottom()),
                          dragged.PixelToY(layout.Plot.top())};
        if (x == layout.X && y == layout.Y) {
            break;
        }
        SetView(x, y);
    }
    emit ViewChanged();
}

void TChart::SetView(AxisRange x, AxisRange y) {
    bottomAxis_->SetMinMax(x.Min, x.Max);
    leftAxis_->SetMinMax(y.Min, y.Max);
}

std::optional<QRect> TChart::RubberBand() const {
    if (drag_ != Drag::Zoom || !dragActive_ || dragCurrent_.x() <= dragStart_.x() ||
        dragCurrent_.y() <= dragStart_.y()) {
        return std::nullopt;
    }
    return QRect(dragStart_, dragCurrent_);
}

void TChart::paintEvent(QPaintEvent* /*event*/) try {
    ChangesSeen();
    // Points added one by one since the last paint are summed up once, at
    // the end of their batch; painting itself only reads.
    for (TLineSeries* const series : series_) {
        series->UpdateSummaries();
    }
    QPainter painter(this);
    PaintChart(painter, *this, ComputeChartLayout(*this, false, scrollWall_), RubberBand());
    PaintFocusFrame(painter, *this);
    repaint_.Painted();
} catch (...) {
    PaintFailed();
}

void TChart::PaintFailed() noexcept {
    // Half a picture shows nothing true: the plain panel stands in for it
    // until the paint asked for below.
    try {
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(color_, palette()));
    } catch (...) {
        // Then the half picture stays until that paint.
    }
    repaint_.Failed();
}

void TChart::GestureFailed() noexcept {
    // What the gesture would have done is lost with the memory: it ends
    // here, the view stays as it is, and the user is told why.
    drag_ = Drag::None;
    dragActive_ = false;
    scrollWall_.reset();
    repaint_.Request();
    HandOverCurrentException(this);
}

void TChart::mousePressEvent(QMouseEvent* event) try {
    if (drag_ != Drag::None) {
        event->accept();
        return;
    }
    const QPoint position = event->position().toPoint();
    if (event->button() == Qt::LeftButton && allowZoom_) {
        drag_ = Drag::Zoom;
    } else if (event->button() == Qt::RightButton && allowPanning_ != pmNone) {
        drag_ = Drag::Scroll;
    } else {
        TControl::mousePressEvent(event);
        return;
    }
    dragStart_ = dragCurrent_ = scrolledTo_ = position;
    dragActive_ = false;
    if (drag_ == Drag::Scroll) {
        scrollWall_ = ComputeChartLayout(*this).Wall;
    }
    event->accept();
} catch (...) {
    GestureFailed();
}

void TChart::mouseMoveEvent(QMouseEvent* event) try {
    const Qt::MouseButton held = drag_ == Drag::Zoom ? Qt::LeftButton : Qt::RightButton;
    if (drag_ == Drag::None || !event->buttons().testFlag(held)) {
        // A release we never saw (the grab went elsewhere) ends the drag.
        drag_ = Drag::None;
        scrollWall_.reset();
        TControl::mouseMoveEvent(event);
        return;
    }
    dragCurrent_ = event->position().toPoint();
    dragActive_ = dragActive_ || FarEnough(dragStart_, dragCurrent_);
    if (drag_ == Drag::Zoom) {
        repaint_.Request();
    } else if (dragActive_) {
        ScrollBy(QPointF(dragCurrent_ - scrolledTo_));
        scrolledTo_ = dragCurrent_;
    }
    event->accept();
} catch (...) {
    GestureFailed();
}

void TChart::mouseReleaseEvent(QMouseEvent* event) try {
    const bool zoomRelease = drag_ == Drag::Zoom && event->button() == Qt::LeftButton;
    const bool scrollRelease = drag_ == Drag::Scroll && event->button() == Qt::RightButton;
    if (!zoomRelease && !scrollRelease) {
        TControl::mouseReleaseEvent(event);
        return;
    }
    dragCurrent_ = event->position().toPoint();
    const bool active = dragActive_ || FarEnough(dragStart_, dragCurrent_);
    drag_ = Drag::None;
    dragActive_ = false;
    if (scrollRelease && active) {
        ScrollBy(QPointF(dragCurrent_ - scrolledTo_));
        const ChartTransform dragged = Transform();
        scrollWall_.reset();
        FitFrameKeepingContent(dragged);
    }
    scrollWall_.reset();
    if (zoomRelease && active) {
        // Towards the lower right zooms in; any other way undoes the zoom.
        if (dragCurrent_.x() > dragStart_.x() && dragCurrent_.y() > dragStart_.y()) {
            ZoomRect(QRectF(QPointF(dragStart_), QPointF(dragCurrent_)));
        } else {
            UndoZoom();
        }
    }
    repaint_.Request();
    event->accept();
} catch (...) {
    GestureFailed();
}

void TChart::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::StyleChange) {
        repaint_.Request();
    }
    TControl::changeEvent(event);
}
