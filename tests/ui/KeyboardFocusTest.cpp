#include "platform/charts/ChartLayout.h"
#include "platform/forms/TColor.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QImage Grab(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of the ring just inside the chart's bevels, where its focus frame
// goes, that show anything but the panel.
int MarkedRingPixels(TChart& chart) {
    const QImage image = Grab(chart);
    const QColor panel = ToQColor(chart.Color(), chart.palette());
    const int inset = FrameWidth(chart) + 1;
    const QRect ring = chart.rect().adjusted(inset, inset, -inset, -inset);
    int marked = 0;
    for (int x = ring.left(); x <= ring.right(); ++x) {
        marked += image.pixelColor(x, ring.top()) != panel ? 1 : 0;
        marked += image.pixelColor(x, ring.bottom()) != panel ? 1 : 0;
    }
    for (int y = ring.top() + 1; y < ring.bottom(); ++y) {
        marked += image.pixelColor(ring.left(), y) != panel ? 1 : 0;
        marked += image.pixelColor(ring.right(), y) != panel ? 1 : 0;
    }
    return marked;
}

TEST(KeyboardFocus, TabAndShiftTabGoRoundChartAndButtonMarkingEach) {
    TForm1 form;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TChart& chart = *form.Chart1;
    const int ringLength = 2 * (chart.width() + chart.height());

    // The chart is first in the keyboard order and shows it from the start.
    ASSERT_EQ(QApplication::focusWidget(), &chart);
    EXPECT_GT(MarkedRingPixels(chart), ringLength * 9 / 10);
    Grab(form).save(QDir(UI_IMAGES_DIR).filePath("focus-on-chart.png"));

    QTest::keyClick(&chart, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.Button1);
    EXPECT_EQ(MarkedRingPixels(chart), 0);
    const QImage focusedButton = Grab(*form.Button1);
    Grab(form).save(QDir(UI_IMAGES_DIR).filePath("focus-on-button.png"));

    // On from the button the focus comes round to the chart again.
    QTest::keyClick(form.Button1, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &chart);
    EXPECT_GT(MarkedRingPixels(chart), ringLength * 9 / 10);
    EXPECT_NE(Grab(*form.Button1), focusedButton);

    QTest::keyClick(&chart, Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), form.Button1);
    EXPECT_EQ(MarkedRingPixels(chart), 0);
    EXPECT_EQ(Grab(*form.Button1), focusedButton);
    QTest::keyClick(form.Button1, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), &chart);
}

} // namespace
