#include "platform/rtl/TextFile.h"

#include "platform/rtl/AvailableMemory.h"
#include "platform/rtl/HugePages.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <linux/magic.h>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/vfs.h>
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
// A line that has grown to this many blocks is measured to its end and the
// rest read straight into its place.
constexpr std::size_t LongLineBlocks = 16;
// The most one read asks for; Linux moves at most about 2 GiB per call.
constexpr std::size_t LargestRead = std::size_t{1} << 30U;

std::size_t Distance(const char* from, const char* to) {
    return static_cast<std::size_t>(to - from);
}

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > Unbounded - b ? Unbounded : a + b;
}

// Files of the kernel's pseudo file systems report size 0 whatever they hold:
// theirs is the one size 0 that does not mean an empty file.
bool ReportsNoSize(int fd) noexcept {
    struct statfs system {};
    if (::fstatfs(fd, &system) != 0) {
        return false;
    }
    switch (static_cast<std::uint64_t>(system.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

TextFile::TextFile(std::string fileName, std::size_t bufferSize)
    : fileName_(std::move(fileName)), capacity_(bufferSize > 0 ? bufferSize : 1),
      buffer_(std::make_unique_for_overwrite<char[]>(BufferFrontPadding + capacity_)) {
    std::memset(buffer_.get(), 0, BufferFrontPadding);
}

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
    // the file is read would otherwise keep the pass from ever ending. So is a
    // size of 0, but for a pseudo file's: one emptied just before the open and
    // grown after would otherwise be read without bound.
    if (status.st_size > 0) {
        unread_ = static_cast<std::uint64_t>(status.st_size);
    } else {
        unread_ = ReportsNoSize(fd) ? Unbounded : 0;
    }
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
            count = ::read(fd_, Block(), wanted);
        } while (count < 0 && errno == EINTR);
    }
    if (count < 0) {
        throw EInOutError(InOutErrorCode(errno));
    }
    if (unread_ != Unbounded) {
        unread_ -= static_cast<std::uint64_t>(count);
    }
    char* const begin = Block();
    auto* const ctrlZ =
        static_cast<char*>(std::memchr(begin, CtrlZ, static_cast<std::size_t>(count)));
    // Cut at Ctrl-Z, the block holds only data: what walks it needs no test
    // of its own for the end of data. Only what reads past the block (a long
    // line read into place) meets Ctrl-Z, through FindLineEnd.
    endOfData_ = count == 0 || ctrlZ != nullptr || unread_ == 0;
    pos_ = begin;
    end_ = ctrlZ != nullptr ? ctrlZ : begin + count;
    return pos_ != end_;
}

void TextFile::SkipLineAcrossBlocks() {
    while (pos_ != end_ || Fill()) {
        if (char* const lineEnd = LineEndInBlock(); lineEnd != end_) {
            pos_ = lineEnd + 1;
            return;
        }
        pos_ = end_;
        // A hole holds no line end: the line runs on past it unread.
        SkipHole();
    }
}

bool TextFile::SeekEofAcrossBlocks() {
    // Blanks that run on past a block, such as the NULs of a hole, are
    // passed over a vector at a time, and a hole itself is not read at all.
    do {
        pos_ += SkipBlanks(pos_, end_) - pos_;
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
        char* const lineEnd = LineEndInBlock();
        AppendToLine(pos_, lineEnd);
        if (lineEnd != end_) {
            pos_ = lineEnd + 1;
            break;
        }
        pos_ = end_;
        if (line_.size() >= LongLineBlocks * capacity_ && !endOfData_ && unread_ != Unbounded &&
            unread_ > 0) {
            ReadRestOfLongLine();
        }
    }
    last_ = line_;
    return line_;
}

void TextFile::ForEachDataExtent(std::uint64_t from, std::uint64_t to,
                                 const std::function<bool(std::uint64_t, std::uint64_t)>& extent) {
    std::uint64_t at = from;
    while (at < to) {
        std::uint64_t end = to;
        const ::off_t data = ::lseek(fd_, static_cast<::off_t>(at), SEEK_DATA);
        if (data < 0) {
            // ENXIO: a hole up to the end of the file. Where the system tells
            // no holes, everything is data.
            if (errno == ENXIO) {
                return;
            }
        } else {
            at = static_cast<std::uint64_t>(data);
            if (at >= to) {
                return;
            }
            const ::off_t hole = ::lseek(fd_, data, SEEK_HOLE);
            if (hole >= 0) {
                end = std::min(static_cast<std::uint64_t>(hole), to);
            }
        }
        if (!extent(at, end)) {
            return;
        }
        at = end;
    }
}

std::size_t TextFile::ReadAt(char* into, std::size_t count, std::uint64_t offset) {
    ::ssize_t read = 0;
    do {
        read = ::pread(fd_, into, count, static_cast<::off_t>(offset));
    } while (read < 0 && errno == EINTR);
    if (read < 0) {
        throw EInOutError(InOutErrorCode(errno));
    }
    return static_cast<std::size_t>(read);
}

std::uint64_t TextFile::MeasureLine(std::uint64_t start) {
    // No further than the file now reaches: a hole told by its end would
    // otherwise stand for bytes that are gone.
    std::uint64_t length = unread_;
    struct stat status {};
    if (::fstat(fd_, &status) == 0) {
        const auto size = static_cast<std::uint64_t>(std::max<::off_t>(status.st_size, 0));
        length = std::min(length, size > start ? size - start : 0);
    }
    // The holes of a sparse file read as NULs, which end no line: only the
    // data between them is looked at.
    ForEachDataExtent(start, start + length, [&](std::uint64_t at, std::uint64_t end) {
        while (at < end) {
            const std::size_t count =
                ReadAt(Block(),
                       static_cast<std::size_t>(std::min<std::uint64_t>(capacity_, end - at)), at);
            if (count == 0) {
                length = at - start; // the file is shorter now than at open
                return false;
            }
            const char* const block = Block();
            if (const char* const stop = FindLineEnd(block, block + count); stop != block + count) {
                length = at + Distance(block, stop) - start;
                return false;
            }
            at += count;
        }
        return true;
    });
    return length;
}

void TextFile::ReadRestOfLongLine() {
    // Block by block, a line of gigabytes would be copied once more with
    // every doubling of its storage, and the old and new storage held
    // together would refuse a line that fits in memory on its own. Measured
    // first, it is given its storage once, at its size, and read straight
    // into it; the holes of a sparse file are not read at all.
    const ::off_t position = ::lseek(fd_, 0, SEEK_CUR);
    if (position < 0) {
        return;
    }
    const auto start = static_cast<std::uint64_t>(position);
    std::uint64_t length = MeasureLine(start);
    const std::size_t base = line_.size();
    if (length > line_.max_size() - base - LineHeadroom) {
        throw std::bad_alloc();
    }
    const std::size_t total = base + static_cast<std::size_t>(length);
    RequireAvailableMemory(total + LineHeadroom);
    std::string grown;
    grown.reserve(total + LineHeadroom);
    AdviseHugePages(grown.data(), grown.capacity());
    grown.append(line_);
    // What stays NUL here is the holes.
    grown.resize(total);
    char* const rest = grown.data() + base;
    // The file may have changed since it was measured: the line still ends
    // at the first line end or Ctrl-Z read, or where the file now ends.
    std::size_t firstCr = std::string::npos;
    ForEachDataExtent(start, start + length, [&](std::uint64_t at, std::uint64_t end) {
        while (at < end) {
            char* const into = rest + (at - start);
            const std::size_t count = ReadAt(
                into, static_cast<std::size_t>(std::min<std::uint64_t>(LargestRead, end - at)), at);
            const char* const stop = FindLineEnd(into, into + count);
            const std::size_t valid = Distance(into, stop);
            // Only the data read can hold a CR, not the holes between: the
            // erasing starts at the first one.
            if (firstCr == std::string::npos) {
                const std::size_t cr = std::string_view(into, valid).find('\r');
                if (cr != std::string_view::npos) {
                    firstCr = static_cast<std::size_t>(at - start) + cr;
                }
            }
            if (count == 0 || stop != into + count) {
                length = at + valid - start;
                return false;
            }
            at += count;
        }
        return true;
    });
    std::size_t size = static_cast<std::size_t>(length);
    if (firstCr != std::string::npos && firstCr < size) {
        size = firstCr + EraseCrs(rest + firstCr, size - firstCr);
    }
    grown.resize(base + size);
    line_.swap(grown);
    // On from the line end (or the end of data), as if every block had been read.
    if (::lseek(fd_, static_cast<::off_t>(start + length), SEEK_SET) < 0) {
        throw EInOutError(InOutErrorCode(errno));
    }
    unread_ -= length;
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
    const std::size_t kept = line_.size();
    line_.append(from, to);
    line_.resize(kept + EraseCrs(line_.data() + kept, line_.size() - kept));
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
