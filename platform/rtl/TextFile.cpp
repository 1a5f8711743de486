#include "platform/rtl/TextFile.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int FileNotOpen = 103;
constexpr int AccessDenied = 5;
constexpr char CtrlZ = 26;

std::size_t Distance(const char* from, const char* to) {
    return static_cast<std::size_t>(to - from);
}

void AppendWithoutCr(std::string& line, const char* from, const char* to) {
    while (from != to) {
        const auto* cr = static_cast<const char*>(std::memchr(from, '\r', Distance(from, to)));
        const char* const stop = cr != nullptr ? cr : to;
        line.append(from, stop);
        from = cr != nullptr ? cr + 1 : to;
    }
}

} // namespace

TextFile::TextFile(std::string fileName, std::size_t bufferSize)
    : fileName_(std::move(fileName)), capacity_(bufferSize > 0 ? bufferSize : 1),
      buffer_(std::make_unique_for_overwrite<char[]>(capacity_ + WordScanPadding)) {}

TextFile::~TextFile() {
    Release();
}

bool TextFile::Open() noexcept {
    Release();
    // O_NONBLOCK keeps the open of a FIFO without a writer (or of a device that
    // waits) from hanging before fstat can turn it down; on the regular file
    // that remains it changes nothing.
    const int fd = ::open(fileName_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        openResult_ = InOutErrorCode(errno);
        return false;
    }
    struct stat status {};
    const bool statFailed = ::fstat(fd, &status) != 0;
    if (statFailed || !S_ISREG(status.st_mode)) {
        // A directory opens and fails only at read; /dev/zero would never end.
        // Neither is a value file, so both fail here, before any read.
        const int code = statFailed ? InOutErrorCode(errno) : AccessDenied;
        ::close(fd);
        openResult_ = code;
        return false;
    }
    fd_ = fd;
    openResult_ = 0;
    return true;
}

void TextFile::Close() {
    if (fd_ < 0) {
        return;
    }
    const int fd = std::exchange(fd_, -1);
    pos_ = end_ = nullptr;
    endOfData_ = false;
    // Linux releases the descriptor even when close reports an error, so it is
    // never retried; EINTR there loses nothing of a file that was only read.
    if (::close(fd) != 0 && errno != EINTR) {
        throw EInOutError(InOutErrorCode(errno));
    }
}

void TextFile::Release() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    pos_ = end_ = nullptr;
    endOfData_ = false;
}

bool TextFile::Fill() {
    if (endOfData_) {
        return false;
    }
    if (fd_ < 0) {
        throw EInOutError(FileNotOpen);
    }
    ::ssize_t count = 0;
    do {
        count = ::read(fd_, buffer_.get(), capacity_);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        throw EInOutError(InOutErrorCode(errno));
    }
    // The word scans read up to WordScanPadding bytes past the data; let them
    // meet bytes that are set, whatever the block before held.
    std::memset(buffer_.get() + count, 0, WordScanPadding);
    const char* const begin = buffer_.get();
    const auto* ctrlZ =
        static_cast<const char*>(std::memchr(begin, CtrlZ, static_cast<std::size_t>(count)));
    // Cutting the block at Ctrl-Z here means no other code has to look for it.
    endOfData_ = count == 0 || ctrlZ != nullptr;
    pos_ = begin;
    end_ = ctrlZ != nullptr ? ctrlZ : begin + count;
    return pos_ != end_;
}

void TextFile::SkipLineAcrossBlocks() {
    while (pos_ != end_ || Fill()) {
        const auto* lf = static_cast<const char*>(std::memchr(pos_, '\n', Distance(pos_, end_)));
        if (lf != nullptr) {
            pos_ = lf + 1;
            return;
        }
        pos_ = end_;
    }
}

bool TextFile::SeekEofAcrossBlocks() {
    while (Fill()) {
        while (pos_ != end_ && static_cast<unsigned char>(*pos_) <= ' ') {
            ++pos_;
        }
        if (pos_ != end_) {
            return false;
        }
    }
    return true;
}

std::string_view TextFile::ReadLineAcrossBlocks() {
    line_.clear();
    while (pos_ != end_ || Fill()) {
        const auto* lf = static_cast<const char*>(std::memchr(pos_, '\n', Distance(pos_, end_)));
        AppendWithoutCr(line_, pos_, lf != nullptr ? lf : end_);
        if (lf != nullptr) {
            pos_ = lf + 1;
            break;
        }
        pos_ = end_;
    }
    return line_;
}
