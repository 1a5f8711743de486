#pragma once

#include <QPaintDevice>
#include <QPointF>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

// One piece of text a widget drew: where its baseline starts, in the
// widget's logical pixels, and what it says.
struct DrawnText {
    QPointF Position;
    QString Text;
};

// A paint device that keeps only the texts painted on it, so that a test can
// read what a widget wrote instead of guessing at glyph pixels.
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size);
    ~TextRecorder() override;
    TextRecorder(const TextRecorder&) = delete;
    TextRecorder& operator=(const TextRecorder&) = delete;

    QPaintEngine* paintEngine() const override;
    const std::vector<DrawnText>& Texts() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    std::unique_ptr<Engine> engine_;
    QSize size_;
};

/// Every text `widget` draws when it paints itself once.
std::vector<DrawnText> RecordTexts(class QWidget& widget);
