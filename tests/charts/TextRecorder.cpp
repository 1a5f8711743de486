/*
 * Lets a widget paint itself into a device whose engine drops shapes and images and keeps each
 * text item with its mapped position. RecordTexts renders the widget into a TextRecorder; the
 * painter asks that device for its metrics and engine, passes the engine state changes and then
 * text, and the gathered list is read back at the end.
 */
#include "tests/charts/TextRecorder.h"

#include <QPaintEngine>
#include <QTransform>
#include <QWidget>

class TextRecorder::Engine : public QPaintEngine {
public:
    // With all features claimed, QPainter has nothing to emulate, which could turn text into paths
    // or pixmaps that are dropped here.
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice* /*device*/) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& changed) override {
        // The painter reports a transform only when it changes, so the last one is kept for the
        // text items that follow.
        if (changed.state().testFlag(QPaintEngine::DirtyTransform)) {
            transform_ = changed.transform();
        }
    }
    void drawPixmap(const QRectF& /*r*/, const QPixmap& /*pm*/, const QRectF& /*sr*/) override {}
    void drawTextItem(const QPointF& position, const QTextItem& item) override {
        // The position comes in the painter's own coordinates. Under a shift of (10, 20), text at
        // (5, 12) is stored at (15, 32).
        texts_.push_back({transform_.map(position), item.text()});
    }
    void drawPath(const QPainterPath& /*path*/) override {}
    void drawPolygon(const QPointF* /*points*/, int /*count*/, PolygonDrawMode /*mode*/) override {}
    void drawRects(const QRectF* /*rects*/, int /*count*/) override {}
    void drawLines(const QLineF* /*lines*/, int /*count*/) override {}
    void drawEllipse(const QRectF& /*rect*/) override {}
    void drawImage(const QRectF& /*r*/, const QImage& /*pm*/, const QRectF& /*sr*/,
                   Qt::ImageConversionFlags /*flags*/) override {}
    Type type() const override { return QPaintEngine::User; }

    std::vector<DrawnText> texts_;

private:
    QTransform transform_;
};

TextRecorder::TextRecorder(QSize size) : engine_(std::make_unique<Engine>()), size_(size) {}

TextRecorder::~TextRecorder() = default;

QPaintEngine* TextRecorder::paintEngine() const {
    return engine_.get();
}

const std::vector<DrawnText>& TextRecorder::Texts() const {
    return engine_->texts_;
}

int TextRecorder::metric(PaintDeviceMetric metric) const {
    constexpr int Dpi = 96;
    constexpr double MillimetresPerInch = 25.4;
    switch (metric) {
    case PdmWidth:
        return size_.width();
    case PdmHeight:
        return size_.height();
    case PdmWidthMM:
        // The fraction is cut off: 100 px is 26.46 mm and reports 26.
        return static_cast<int>(size_.width() * MillimetresPerInch / Dpi);
    case PdmHeightMM:
        return static_cast<int>(size_.height() * MillimetresPerInch / Dpi);
    case PdmNumColors:
        return 0x7FFFFFFF;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return Dpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
}

std::vector<DrawnText> RecordTexts(QWidget& widget) {
    TextRecorder recorder(widget.size());
    widget.render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
    // Returns a copy, as the list itself dies with the recorder.
    return recorder.Texts();
}
