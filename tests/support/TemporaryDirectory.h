#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

/// A fresh, empty directory under the system's temporary folder, removed with
/// all it holds when the object goes, also when a test fails.
class TemporaryDirectory {
public:
    /// Makes the directory, its name starting with `prefix`; throws
    /// std::runtime_error when it cannot.
    explicit TemporaryDirectory(std::string_view prefix = "valuechart") {
        std::string pattern = (std::filesystem::temp_directory_path() / prefix).string();
        pattern += "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary directory " + pattern);
        }
        path_ = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    TemporaryDirectory(TemporaryDirectory&&) = delete;
    TemporaryDirectory& operator=(TemporaryDirectory&&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};
