/*
 * Writes and removes the one value file in a test's scratch directory, each failed step a fatal
 * test failure.
 */
#include "ScratchDirectory.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

constexpr const char* valueFile = "output.csv";

} // namespace

void ScratchDirectory::WriteValueFile(const QByteArray& bytes) const {
    QFile file(QDir(directory_.path()).filePath(QString::fromLatin1(valueFile)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void ScratchDirectory::RemoveValueFile() const {
    // Fails too when no such file exists.
    ASSERT_TRUE(QFile::remove(QDir(directory_.path()).filePath(QString::fromLatin1(valueFile))));
}
