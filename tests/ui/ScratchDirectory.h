#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A fresh empty directory that is the working directory for as long as the
// object lives, so that each test sees only the value file it wrote itself.
class ScratchDirectory {
public:
    ScratchDirectory() : previous_(QDir::currentPath()) { QDir::setCurrent(directory_.path()); }
    ~ScratchDirectory() { QDir::setCurrent(previous_); }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    /// Replaces output.csv with exactly these bytes.
    void WriteValueFile(const QByteArray& bytes) const;
    /// Removes output.csv, so that the next load finds no file.
    void RemoveValueFile() const;

private:
    QString previous_;
    QTemporaryDir directory_;
};
