#pragma once

#include <filesystem>
#include <system_error>

/// Makes an existing directory the working directory while the object lives,
/// so that the code under test finds that directory's output.csv; the old
/// working directory comes back at the end.
class WorkingDirectoryGuard {
public:
    explicit WorkingDirectoryGuard(const std::filesystem::path& directory)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(directory);
    }
    ~WorkingDirectoryGuard() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    WorkingDirectoryGuard(const WorkingDirectoryGuard&) = delete;
    WorkingDirectoryGuard& operator=(const WorkingDirectoryGuard&) = delete;
    WorkingDirectoryGuard(WorkingDirectoryGuard&&) = delete;
    WorkingDirectoryGuard& operator=(WorkingDirectoryGuard&&) = delete;

private:
    std::filesystem::path previous_;
};
