#include "tests/charts/ChartTestSupport.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <cmath>

namespace {

struct SeriesLook {
    TColor Color;
    int Width;
};

} // namespace

Chart1Window::Chart1Window() : Chart(new TChart(&Window)) {
    Window.resize(951, 538);
    Chart->setObjectName(QStringLiteral("Chart1"));
    Chart->setGeometry(9, 8, 856, 529);
    Chart->Title()->SetText({QStringLiteral("EUR / USD")});
    TFont& titleFont = *Chart->Title()->Font();
    titleFont.SetName(QStringLiteral("Arial"));
    titleFont.SetHeight(-12);
    titleFont.SetStyle(TFont::fsBold);
    titleFont.SetColor(clBlue);
    Chart->LeftAxis()->SetAxisValuesFormat(QStringLiteral("#,##0.####"));
    Chart->Legend()->SetVisible(false);
    Chart->SetView3D(false);
    Chart->SetAnimatedZoom(true);
    Chart->BackWall()->Brush()->SetColor(clWhite);
    Chart->BackWall()->Brush()->SetStyle(TBrush::bsClear);
    Chart->SetColor(TColor{16252887});
    Chart->SetBevelInner(TChart::bvLowered);
    Chart->SetBevelOuter(TChart::bvLowered);
    Chart->SetBorderStyle(TChart::bsSingle);

    const SeriesLook looks[] = {{TColor{4707881}, 2}, {TColor{16711808}, 2}, {clRed, 2},
                                {TColor{33023}, 2},   {clBlack, 1},          {clBlue, 1}};
    int number = 1;
    for (const SeriesLook& look : looks) {
        TLineSeries& series = *Chart->AddSeries();
        series.setObjectName(QStringLiteral("Series%1").arg(number++));
        series.SetSeriesColor(look.Color);
        series.LinePen()->SetWidth(look.Width);
        series.Marks()->SetVisible(false);
        series.Marks()->SetArrowLength(8);
        series.Pointer()->SetStyle(TSeriesPointer::psRectangle);
        series.Pointer()->SetInflateMargins(true);
        series.XValues()->SetOrder(TChartValueList::loAscending);
        series.YValues()->SetOrder(TChartValueList::loNone);
    }
    Series1 = Chart->Series(0);
    TSeriesPointer& pointer = *Series1->Pointer();
    pointer.SetVisible(true);
    pointer.SetHorizSize(1);
    pointer.SetVertSize(1);
    pointer.Brush()->SetColor(TColor{4707881});
}

void Load(TLineSeries& series, std::initializer_list<double> values) {
    series.Clear();
    double x = 0;
    for (const double value : values) {
        series.AddXY(x++, value, QString(), LoadedPointColor);
    }
}

QImage Grab(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor PixelAt(const QImage& image, QPointF point) {
    const double ratio = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(std::floor(point.x()) * ratio),
                            static_cast<int>(std::floor(point.y()) * ratio));
}

int CountPixels(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, y) == color ? 1 : 0;
        }
    }
    return count;
}

void SendMouse(QWidget& widget, QEvent::Type type, QPoint position, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(position), widget.mapToGlobal(QPointF(position)), button,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

void Drag(QWidget& widget, Qt::MouseButton button, QPoint from, QPoint to) {
    SendMouse(widget, QEvent::MouseButtonPress, from, button, button);
    constexpr int Steps = 4;
    for (int i = 1; i <= Steps; ++i) {
        SendMouse(widget, QEvent::MouseMove, from + (to - from) * i / Steps, Qt::NoButton, button);
    }
    SendMouse(widget, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

void FinishAnimation(const TChart& chart) {
    // Bounded, so that an animation that never stops fails instead of hanging.
    for (int events = 0; events < 10000 && chart.Animating(); ++events) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
