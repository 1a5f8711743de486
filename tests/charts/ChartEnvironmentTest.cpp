/*
 * Starts a separate chart-drawing program under chosen environment variables, then checks the
 * facts it prints and the PNG it saves. RunProbe waits for the process to end and sorts each
 * printed line into a Probe by its first word, so the tests only compare strings and pixels. A
 * process per case is needed because Qt takes up the locale and the scale factor as an application
 * starts. One test checks number separators for two locales; the other compares a run at scale 1
 * with a run at scale 2.
 */
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// What the probe reported about one chart it drew in a process of its own.
struct Probe {
    QStringList Size; // of the image: width, height, device pixel ratio
    QStringList Chart;
    // Left, top, width and height, in logical pixels.
    QStringList Plot;
    // Each entry starts with x and y.
    std::vector<QStringList> Points;
    // Each entry holds x, y and the whole text, always three fields.
    std::vector<QStringList> Texts;
    QImage Image;
};

// A failed run is recorded as a test failure and gives an empty Probe, so callers must assert the
// field counts before they index.
Probe RunProbe(const QString& name, const QStringList& environment) {
    const QString image = QStringLiteral(CHART_IMAGES_DIR "/") + name + QStringLiteral(".png");
    QProcess process;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Each entry must have the form NAME=value, since both halves are read without a check.
    for (const QString& variable : environment) {
        const auto parts = variable.split(QLatin1Char('='));
        variables.insert(parts[0], parts[1]);
    }
    process.setProcessEnvironment(variables);
    process.start(QStringLiteral(CHART_PROBE), {image});
    Probe probe;
    // -1 waits without a time limit. The call also returns false when the program could not be
    // started.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        ADD_FAILURE() << "probe failed: " << process.readAllStandardError().toStdString();
        return probe;
    }
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList fields = line.split(QLatin1Char(' '));
        const QString kind = fields.takeFirst();
        // "text 12 340 EUR / USD" becomes the three fields "12", "340" and "EUR / USD".
        if (kind == QStringLiteral("text")) {
            // The text itself may hold spaces.
            fields = QStringList{fields[0], fields[1], fields.mid(2).join(QLatin1Char(' '))};
        }
        if (kind == QStringLiteral("image")) {
            probe.Size = fields;
        } else if (kind == QStringLiteral("chart")) {
            probe.Chart = fields;
        } else if (kind == QStringLiteral("plot")) {
            probe.Plot = fields;
        } else if (kind == QStringLiteral("point")) {
            probe.Points.push_back(fields);
        } else if (kind == QStringLiteral("text")) {
            probe.Texts.push_back(fields);
        }
    }
    // RGB32 has no transparency, so its pixels compare equal to opaque QColor values. An image
    // that could not be read stays null.
    probe.Image = QImage(image).convertToFormat(QImage::Format_RGB32);
    return probe;
}

TEST(ChartEnvironment, AxisLabelsUseTheDesktopLocalesSeparators) {
    struct Row {
        const char* name;
        const char* locale;
        const char* thousand; // one label of the left axis
        QChar decimal;
        QChar wrongDecimal;
    };
    const Row rows[] = {
        {"English", "en_US.UTF-8", "1,000", QLatin1Char('.'), QLatin1Char(',')},
        {"German", "de_DE.UTF-8", "1.000", QLatin1Char(','), QLatin1Char('.')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString locale = QString::fromLatin1(row.locale);
        const Probe probe =
            RunProbe(QStringLiteral("locale-") + QString::fromLatin1(row.name),
                     {QStringLiteral("LC_ALL=") + locale, QStringLiteral("LANG=") + locale});
        ASSERT_EQ(probe.Plot.size(), 4);
        const double plotLeft = probe.Plot[0].toDouble();
        const double plotBottom = probe.Plot[1].toDouble() + probe.Plot[3].toDouble();
        // The separator is the second character of the sample: "1,000" gives a comma.
        const QString group = QString::fromLatin1(row.thousand).mid(1, 1);
        // With a comma this accepts "950" and "1,000" but not "1000" or "1,000.5". The German full
        // stop has to be escaped, or it would match any character.
        const QRegularExpression whole(
            QStringLiteral("^\\d{1,3}(%1\\d{3})*$").arg(QRegularExpression::escape(group)));
        bool thousand = false;
        bool decimal = false;
        for (const QStringList& text : probe.Texts) {
            // The margin of 10 keeps a left label beside the lowest tick from being taken for a
            // bottom label.
            if (text[1].toDouble() > plotBottom + 10) {
                EXPECT_FALSE(text[2].contains(row.wrongDecimal)) << text[2].toStdString();
                decimal = decimal || text[2].contains(row.decimal);
            } else if (text[0].toDouble() < plotLeft) {
                // Whole numbers, grouped, without decimals.
                EXPECT_TRUE(whole.match(text[2]).hasMatch()) << text[2].toStdString();
                thousand = thousand || text[2] == QString::fromLatin1(row.thousand);
            }
        }
        // Without these two flags the test would pass on a chart that drew no labels.
        EXPECT_TRUE(thousand);
        EXPECT_TRUE(decimal);
    }
}

TEST(ChartEnvironment, DoubleScaleDoublesThePixelsAndKeepsTheLayout) {
    const Probe single = RunProbe(QStringLiteral("scale-1"), {QStringLiteral("QT_SCALE_FACTOR=1")});
    const Probe twice = RunProbe(QStringLiteral("scale-2"), {QStringLiteral("QT_SCALE_FACTOR=2")});
    ASSERT_EQ(single.Size.size(), 3);
    ASSERT_EQ(twice.Size.size(), 3);

    EXPECT_EQ(twice.Size[0].toInt(), 2 * single.Size[0].toInt());
    EXPECT_EQ(twice.Size[1].toInt(), 2 * single.Size[1].toInt());
    EXPECT_EQ(twice.Size[2].toDouble(), 2.0);
    // These are logical coordinates, so they must be the same strings at both scales.
    EXPECT_EQ(twice.Chart, single.Chart);
    EXPECT_EQ(twice.Plot, single.Plot);
    EXPECT_EQ(twice.Points, single.Points);
    ASSERT_EQ(twice.Texts.size(), single.Texts.size());
    for (std::size_t i = 0; i < twice.Texts.size(); ++i) {
        EXPECT_EQ(twice.Texts[i][2], single.Texts[i][2]);
        EXPECT_NEAR(twice.Texts[i][0].toDouble(), single.Texts[i][0].toDouble(), 1);
        EXPECT_NEAR(twice.Texts[i][1].toDouble(), single.Texts[i][1].toDouble(), 1);
    }

    // Crisp: each logical pixel of a marker and of the wall's frame is a
    // solid 2 x 2 block, with no blended pixels at its edges.
    ASSERT_FALSE(twice.Image.isNull());
    const QColor green(41, 214, 71);
    const QColor black(0, 0, 0);
    for (const QStringList& point : twice.Points) {
        // Rounding down comes before doubling: 100.7 gives device column 200, the first of the two
        // that make up logical column 100.
        const int x = 2 * static_cast<int>(std::floor(point[0].toDouble()));
        const int y = 2 * static_cast<int>(std::floor(point[1].toDouble()));
        for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
            EXPECT_EQ(twice.Image.pixelColor(x + dx, y + dy), green);
        }
        // For x = 200 these are columns 198, 199, 202 and 203, the outline on either side of the
        // centre.
        for (const int dx : {-2, -1, 2, 3}) {
            EXPECT_EQ(twice.Image.pixelColor(x + dx, y), black);
        }
    }
    // The right edge of the plot, where the frame runs: 750.5 gives device columns 1500 and 1501,
    // and 1502 must already show the panel.
    const int frameX =
        2 * static_cast<int>(std::floor(twice.Plot[0].toDouble() + twice.Plot[2].toDouble()));
    const int middleY =
        2 * static_cast<int>(twice.Plot[1].toDouble() + twice.Plot[3].toDouble() / 3);
    EXPECT_EQ(twice.Image.pixelColor(frameX, middleY), black);
    EXPECT_EQ(twice.Image.pixelColor(frameX + 1, middleY), black);
    EXPECT_EQ(twice.Image.pixelColor(frameX + 2, middleY), QColor(215, 255, 247));
}

} // namespace
