#pragma once

#include "platform/forms/TBrush.h"
#include "platform/forms/TPen.h"

#include <QObject>

// The marker drawn at each point of a series: a shape of half-width HorizSize
// and half-height VertSize pixels, filled with Brush and outlined with Pen.
class TSeriesPointer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TSeriesPointerStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(int HorizSize READ HorizSize WRITE SetHorizSize)
    Q_PROPERTY(int VertSize READ VertSize WRITE SetVertSize)
    Q_PROPERTY(bool InflateMargins READ InflateMargins WRITE SetInflateMargins)
    Q_PROPERTY(TBrush* Brush READ Brush CONSTANT)
    Q_PROPERTY(TPen* Pen READ Pen CONSTANT)

public:
    enum TSeriesPointerStyle {
        psRectangle,
        psCircle,
        psTriangle,
        psDownTriangle,
        psCross,
        psDiagCross,
        psStar,
        psDiamond,
        psSmallDot
    };
    Q_ENUM(TSeriesPointerStyle)

    explicit TSeriesPointer(QObject* parent = nullptr);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    TSeriesPointerStyle Style() const { return style_; }
    void SetStyle(TSeriesPointerStyle style);
    /// Half the marker's width in logical pixels, without the outline.
    int HorizSize() const { return horizSize_; }
    void SetHorizSize(int size);
    /// Half the marker's height in logical pixels, without the outline.
    int VertSize() const { return vertSize_; }
    void SetVertSize(int size);
    /// When set (and the marker visible), automatic axes leave room at their
    /// ends so that markers on the outermost points show whole.
    bool InflateMargins() const { return inflateMargins_; }
    void SetInflateMargins(bool inflate);
    TBrush* Brush() const { return brush_; }
    TPen* Pen() const { return pen_; }

signals:
    void Changed();

private:
    bool visible_ = false;
    TSeriesPointerStyle style_ = psRectangle;
    int horizSize_ = 4;
    int vertSize_ = 4;
    bool inflateMargins_ = true;
    TBrush* const brush_;
    TPen* const pen_;
};
