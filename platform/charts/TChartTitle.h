#pragma once

#include "platform/forms/TFont.h"

#include <QObject>
#include <QStringList>

// The chart's heading: lines of text centred above the plot in their own font.
class TChartTitle : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList Text READ Text WRITE SetText)
    Q_PROPERTY(TFont* Font READ Font CONSTANT)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)

public:
    explicit TChartTitle(QObject* parent = nullptr);

    QStringList Text() const { return text_; }
    void SetText(const QStringList& text);
    TFont* Font() const { return font_; }
    /// A hidden title, or one without text, takes no room above the plot.
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

signals:
    /// Any setting, the font's included, changed.
    void Changed();

private:
    QStringList text_;
    TFont* const font_;
    bool visible_ = true;
};
