/*
 * Runs a child program to its end under gtest assertions and splits the line it printed into a
 * map, so that a test can compare single fields.
 */
#include "tests/reliability/ProbeRun.h"

#include <QLatin1Char>
#include <QProcess>
#include <gtest/gtest.h>
#include <string>

void RunProbe(const QString& program, const QStringList& arguments, QString& output,
              const QString& directory) {
    QProcess probe;
    if (!directory.isEmpty()) {
        probe.setWorkingDirectory(directory);
    }
    probe.start(program, arguments);
    ASSERT_TRUE(probe.waitForStarted(-1)) << probe.errorString().toStdString();
    ASSERT_TRUE(probe.waitForFinished(-1));
    // Both streams are read before the exit checks, which return early on failure: by then output
    // is filled and the error text is ready.
    const std::string errors = probe.readAllStandardError().toStdString();
    output = QString::fromLocal8Bit(probe.readAllStandardOutput());
    ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit) << errors;
    ASSERT_EQ(probe.exitCode(), 0) << errors;
}

QMap<QString, QString> Fields(const QString& line) {
    QMap<QString, QString> fields;
    for (const QString& field : line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Only the first '=' separates, so "a=b=c" gives a the value "b=c".
        fields.insert(field.section(QLatin1Char('='), 0, 0), field.section(QLatin1Char('='), 1));
    }
    return fields;
}
