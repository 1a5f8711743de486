#include "platform/rtl/TextFile.h"

#include "platform/rtl/AvailableMemory.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <limits>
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
// Room a caller may add to a taken line without it growing: enough to quote
// the text in a message.
constexpr std::size_t LineHeadroom = 64;
constexpr std::uint64_t Unbounded = std::numeric_limits<std::uint64_t>::max();

std::size_t Distance(const char* from, const char* to) {
    return static_cast<std::size_t>(to - from);
}

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > Unbounded - b ? Unbounded : a + b;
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
    // The size at open is what the pass reads: a writer appending faster than
    // the file is read would otherwise keep the pass from ever ending.
    unread_ = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : Unbounded;
    return true;
}

void TextFile::Close() {
    if (fd_ < 0) {
        return;
    }
    const int fd = std::exchange(fd_, -1);
    pos_ = end_ = nullptr;
    last_ = {};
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
    last_ = {};
    endOfData_ = false;
}

bool TextFile::Fill() {
    if (endOfData_) {
        return false;
    }
    if (fd_ < 0) {
        throw EInOutError(FileNotOpen);
    }
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(capacity_, unread_));
    ::ssize_t count = 0;
    if (wanted > 0) {
        do {
            count = ::read(fd_, buffer_.get(), wanted);
        } while (count < 0 && errno == EINTR);
    }
    if (count < 0) {
        throw EInOutError(InOutErrorCode(errno));
    }
    if (unread_ != Unbounded) {
        unread_ -= static_cast<std::uint64_t>(count);
    }
    // The word scans read up to WordScanPadding bytes past the data; let them
    // meet bytes that are set, whatever the block before held.
    std::memset(buffer_.get() + count, 0, WordScanPadding);
    const char* const begin = buffer_.get();
    const auto* ctrlZ =
        static_cast<const char*>(std::memchr(begin, CtrlZ, static_cast<std::size_t>(count)));
    // Cutting the block at Ctrl-Z here means no other code has to look for it.
    endOfData_ = count == 0 || ctrlZ != nullptr || unread_ == 0;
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
    // Blanks that run on past a block, such as the NULs of a hole, are
    // passed over a vector at a time, and a hole itself is not read at all.
    do {
        pos_ = SkipBlanks(pos_, end_);
        if (pos_ != end_) {
            return false;
        }
        SkipHole();
    } while (Fill());
    return true;
}

std::size_t TextFile::SkipRecords() {
    std::size_t records = 0;
    bool open = false;
    do {
        records += CountClosedNonBlankLines(pos_, end_, open);
        pos_ = end_;
        SkipHole();
    } while (Fill());
    return records + (open ? 1U : 0U);
}

void TextFile::SkipHole() noexcept {
    // A hole of a sparse file reads as NUL bytes, blanks that neither end a
    // line nor hold a record: a count may pass over it without reading it.
    // Where the system cannot tell holes, the next data is where we are.
    if (endOfData_ || fd_ < 0 || unread_ == Unbounded || unread_ == 0) {
        return;
    }
    const ::off_t here = ::lseek(fd_, 0, SEEK_CUR);
    if (here < 0) {
        return;
    }
    const ::off_t data = ::lseek(fd_, here, SEEK_DATA);
    if (data < 0) {
        // ENXIO: nothing but a hole up to the end of the file.
        if (errno == ENXIO) {
            unread_ = 0;
        }
        ::lseek(fd_, here, SEEK_SET);
        return;
    }
    const auto skipped = static_cast<std::uint64_t>(data - here);
    unread_ = skipped < unread_ ? unread_ - skipped : 0;
}

std::string_view TextFile::ReadLineAcrossBlocks() {
    line_.clear();
    while (pos_ != end_ || Fill()) {
        const auto* lf = static_cast<const char*>(std::memchr(pos_, '\n', Distance(pos_, end_)));
        AppendToLine(pos_, lf != nullptr ? lf : end_);
        if (lf != nullptr) {
            pos_ = lf + 1;
            break;
        }
        pos_ = end_;
    }
    last_ = line_;
    return line_;
}

void TextFile::AppendToLine(const char* from, const char* to) {
    const std::size_t needed = line_.size() + Distance(from, to);
    if (needed > line_.capacity()) {
        // Doubling, but never beyond what the rest of the file can add (and
        // the headroom), and straight to that once one more doubling would
        // pass it: a line of gigabytes then costs about its own size, not up
        // to twice that, and its old and new storage are held together once.
        const std::uint64_t most = SaturatingAdd(SaturatingAdd(line_.size(), Distance(from, end_)),
                                                 SaturatingAdd(unread_, LineHeadroom));
        const std::uint64_t doubled =
            std::max<std::uint64_t>(2 * std::uint64_t{line_.capacity()}, needed);
        const std::uint64_t chosen = most / 2 <= doubled ? most : doubled;
        const auto capacity =
            static_cast<std::size_t>(std::min<std::uint64_t>(chosen, std::string().max_size()));
        RequireAvailableMemory(capacity);
        std::string grown;
        grown.reserve(capacity);
        grown.append(line_);
        line_.swap(grown);
    }
    AppendWithoutCr(line_, from, to);
}

std::string TextFile::TakeLine() {
    std::string taken;
    if (!line_.empty() && last_.data() == line_.data()) {
        taken.swap(line_);
        if (taken.capacity() < taken.size() + LineHeadroom) {
            taken.reserve(taken.size() + LineHeadroom);
        }
    } else {
        taken.reserve(last_.size() + LineHeadroom);
        taken.assign(last_);
    }
    last_ = {};
    return taken;
}
