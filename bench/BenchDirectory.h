#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

/// A fresh directory under the system's temporary folder, removed with all it
/// holds when the object goes; the benchmarks write their value files there.
class BenchDirectory {
public:
    /// Makes the directory, its name starting with `prefix`; throws
    /// std::runtime_error when it cannot.
    explicit BenchDirectory(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / prefix).string();
        pattern += "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary directory");
        }
        path_ = pattern;
    }
    ~BenchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchDirectory(const BenchDirectory&) = delete;
    BenchDirectory& operator=(const BenchDirectory&) = delete;
    BenchDirectory(BenchDirectory&&) = delete;
    BenchDirectory& operator=(BenchDirectory&&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};
