#pragma once

#include "tests/support/TemporaryDirectory.h"
#include "tests/support/WorkingDirectoryGuard.h"

#include <filesystem>
#include <string_view>

/// A fresh, empty directory that is the working directory for the life of the
/// object, so that each test sees only the files it wrote itself. At the end
/// the old working directory comes back and the directory is removed with
/// all it holds, also when a test fails.
class TemporaryWorkingDirectory {
public:
    explicit TemporaryWorkingDirectory(std::string_view prefix = "valuechart")
        : directory_(prefix), guard_(directory_.Path()) {}

    const std::filesystem::path& Path() const { return directory_.Path(); }

private:
    // Declared in this order so that the working directory is left before
    // the directory is removed.
    TemporaryDirectory directory_;
    WorkingDirectoryGuard guard_;
};
