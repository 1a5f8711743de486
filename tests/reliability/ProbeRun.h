#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

/// Runs `program` with `arguments` (in `directory`, or ours when empty) to
/// its end and puts what it printed on standard output into `output`. A
/// probe that cannot start, crashes or exits non-zero is a fatal test
/// failure naming what it printed on standard error; call it inside
/// ASSERT_NO_FATAL_FAILURE.
void RunProbe(const QString& program, const QStringList& arguments, QString& output,
              const QString& directory = {});

/// The name=value fields of a probe's line of output, split at spaces.
QMap<QString, QString> Fields(const QString& line);
