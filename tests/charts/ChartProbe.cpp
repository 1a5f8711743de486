// Shows a chart as the main window would and reports what it drew, so that a
// test can look at it under another desktop locale or scale factor, which
// only take effect in a fresh process.
//
// Usage: chart_probe IMAGE.png [plain|zoomed|scrolled]
// IMAGE is the chart alone: the window around it takes its size from the
// window frame, which does not scale with the desktop.
// Prints one fact a line: "image W H RATIO", "chart X Y W H", "plot X Y W H",
// "point X Y" for each point, "text X Y TEXT" for each text; all but the
// image's size in the chart's logical pixels, and "chart" in the window's.

#include "platform/charts/math/ChartTransform.h"
#include "tests/charts/ChartTestSupport.h"
#include "tests/charts/TextRecorder.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        std::fputs("usage: chart_probe IMAGE.png [plain|zoomed|scrolled]\n", stderr);
        return 2;
    }
    const QString mode = arguments.size() > 2 ? arguments[2] : QStringLiteral("plain");

    Chart1Window window;
    Load(*window.Series1, {1000, 2500, 1750, 2000, 1250});
    window.Window.show();
    QApplication::processEvents();
    TChart& chart = *window.Chart;
    chart.SetAnimatedZoom(false);
    if (mode == QStringLiteral("zoomed")) {
        Drag(chart, Qt::LeftButton, QPoint(150, 100), QPoint(520, 330));
    } else if (mode == QStringLiteral("scrolled")) {
        Drag(chart, Qt::RightButton, QPoint(400, 300), QPoint(520, 220));
    }

    const QImage image = chart.grab().toImage();
    if (!image.save(arguments[1])) {
        std::fputs("cannot write the image\n", stderr);
        return 1;
    }
    QTextStream out(stdout);
    out << "image " << image.width() << ' ' << image.height() << ' ' << image.devicePixelRatio()
        << '\n';
    const QRect geometry = chart.geometry();
    out << "chart " << geometry.x() << ' ' << geometry.y() << ' ' << geometry.width() << ' '
        << geometry.height() << '\n';
    const ChartTransform view = chart.Transform();
    const QRectF plot = view.PlotRect();
    out << "plot " << plot.x() << ' ' << plot.y() << ' ' << plot.width() << ' ' << plot.height()
        << '\n';
    for (int i = 0; i < window.Series1->Count(); ++i) {
        const QPointF point =
            view.PlotToPixels(window.Series1->XValue(i), window.Series1->YValue(i));
        out << "point " << point.x() << ' ' << point.y() << '\n';
    }
    for (const DrawnText& text : RecordTexts(chart)) {
        out << "text " << text.Position.x() << ' ' << text.Position.y() << ' ' << text.Text << '\n';
    }
    return 0;
}
