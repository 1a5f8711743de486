#pragma once

#include "platform/rtl/EInOutError.h"
#include "platform/rtl/LineEnd.h"
#include "platform/rtl/WordScan.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

/// Buffered input of one text file, read as bytes with no character-set
/// conversion. The rules all readers share:
///  - a line ends at a line feed (LF, byte 10); every carriage return (CR,
///    byte 13) is left out of a line's text, so CR LF and LF end lines alike
///    (FindLineEnd and EraseCrs, platform/rtl/LineEnd.h);
///  - the data ends at the end of the file or at its first byte 26 (Ctrl-Z),
///    whichever comes first; nothing from a byte 26 on is read;
///  - the blank bytes are 0 to 32.
/// Lines of any length are read whole. A file is read up to the size it
/// reports at Open and no further, so that what a writer appends while it is
/// open is not read; one that reports size 0 is empty, unless it lies on one
/// of the kernel's pseudo file systems (procfs, sysfs and their kin), whose
/// files report no size and are read to their end. After a successful Open, a
/// failure of the system to read or close raises EInOutError with
/// InOutErrorCode(errno); a read interrupted by a signal is repeated. Reading
/// from a file that is not open raises EInOutError with code 103.
class TextFile {
public:
    static constexpr std::size_t DefaultBufferSize = std::size_t{1} << 20U;
    /// Readable bytes before Buffered(), for loads that end at a byte.
    static constexpr std::size_t BufferFrontPadding = 16;
    /// A closed file that will open `fileName` and read it in blocks of
    /// `bufferSize` bytes (at least 1).
    explicit TextFile(std::string fileName, std::size_t bufferSize = DefaultBufferSize);

    /// Closes the file if it is open; a close failure is not reported here,
    /// since this runs while another error may already be on its way out.
    ~TextFile();

    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    TextFile(TextFile&&) = delete;
    TextFile& operator=(TextFile&&) = delete;

    /// Opens the file for reading from its first byte, closing it first if it
    /// is open. Only a regular file counts as opened: a directory, FIFO, socket
    /// or device of that name is a failure, found without blocking and without
    /// reading from it. Returns whether the file is open; a failure raises
    /// nothing, OpenResult() tells its code.
    bool Open() noexcept;

    /// 0 after a successful Open, otherwise the I/O code of its failure
    /// (InOutErrorCode of the system's errno; 5 for a name that is not a
    /// regular file). -1 before the first Open.
    int OpenResult() const noexcept { return openResult_; }

    /// Reads the current line up to its LF or the end of data, CRs left out,
    /// and moves past the LF. At the end of data the line is empty. The view
    /// stays valid until the next call on this object.
    std::string_view ReadLine() {
        // The usual line lies whole in the block: its CRs are erased where it
        // lies, and a view of the buffer copies nothing. The block holds no
        // Ctrl-Z (Fill ends it there), so a line end found in it is an LF.
        if (char* const lineEnd = LineEndInBlock(); lineEnd != end_) {
            const std::size_t size = EraseCrs(pos_, static_cast<std::size_t>(lineEnd - pos_));
            return TakeLine(pos_ + size, lineEnd + 1);
        }
        return ReadLineAcrossBlocks();
    }

    /// Moves past the current line's LF, or to the end of data.
    void SkipLine() {
        if (char* const lineEnd = LineEndInBlock(); lineEnd != end_) {
            pos_ = lineEnd + 1;
            return;
        }
        SkipLineAcrossBlocks();
    }

    /// Skips every record from here to the end of data and returns how many
    /// there were: as often as `while (!SeekEof()) SkipLine();` would loop,
    /// found without walking the records one by one, and without reading the
    /// holes of a sparse file.
    std::size_t SkipRecords();

    /// The text ReadLine returned last, as a string of its own: the line
    /// gathered across blocks is handed over without a copy, and then has
    /// room for a few dozen more bytes without growing.
    std::string TakeLine();

    /// The unread bytes of the current block, up to the end of data; at least
    /// BufferFrontPadding readable bytes precede it. Empty when the block is
    /// used up (which says nothing about the end of data).
    std::string_view Buffered() const noexcept {
        return {pos_, static_cast<std::size_t>(end_ - pos_)};
    }

    /// Moves past the first `count` bytes of Buffered().
    void Skip(std::size_t count) noexcept { pos_ += count; }

    /// Skips blank bytes; returns whether the end of data has been reached.
    bool SeekEof() {
        while (pos_ != end_ && static_cast<unsigned char>(*pos_) <= ' ') {
            ++pos_;
        }
        return pos_ == end_ && SeekEofAcrossBlocks();
    }

    /// Closes the file; does nothing when it is not open. The descriptor is
    /// released even when the system reports a failure, which then raises
    /// EInOutError.
    void Close();

private:
    /// Where a block's data begins.
    char* Block() const noexcept { return buffer_.get() + BufferFrontPadding; }
    /// The current line's end within the block, or end_.
    char* LineEndInBlock() const noexcept { return pos_ + (FindLineEnd(pos_, end_) - pos_); }
    /// Reads the next block into the buffer. Returns false at the end of data.
    bool Fill();
    void SkipLineAcrossBlocks();
    /// Moves past a hole of a sparse file at the read position, if any.
    void SkipHole() noexcept;
    bool SeekEofAcrossBlocks();
    std::string_view ReadLineAcrossBlocks();
    /// The line from pos_ to `lineEnd`; the next one starts at `next`.
    std::string_view TakeLine(const char* lineEnd, char* next) {
        const std::string_view line(pos_, static_cast<std::size_t>(lineEnd - pos_));
        pos_ = next;
        last_ = line;
        return line;
    }
    /// Appends [from, to) to line_, CRs left out, growing it no further than
    /// the rest of the file can fill (and the CRs it then erases).
    void AppendToLine(const char* from, const char* to);
    /// Appends the rest of a long line, from the read position to its LF,
    /// Ctrl-Z or the end of data, CRs left out, and moves the read position
    /// to that end; the block buffer is used up.
    void ReadRestOfLongLine();
    /// The bytes from offset `start` to the first LF or Ctrl-Z, or to the
    /// end of data.
    std::uint64_t MeasureLine(std::uint64_t start);
    /// Calls `extent(at, end)` for the data between the holes of [from, to),
    /// in order, until it returns false.
    void ForEachDataExtent(std::uint64_t from, std::uint64_t to,
                           const std::function<bool(std::uint64_t, std::uint64_t)>& extent);
    /// Reads up to `count` bytes at `offset`; 0 at the end of the file.
    std::size_t ReadAt(char* into, std::size_t count, std::uint64_t offset);
    void Release() noexcept;

    std::string fileName_;
    std::size_t capacity_;           // bytes read per block
    std::unique_ptr<char[]> buffer_; // BufferFrontPadding bytes, then capacity_ of block
    char* pos_ = nullptr;            // next unread byte of the block
    char* end_ = nullptr;            // end of the block's data, before any byte 26
    bool endOfData_ = false;         // no block follows the current one
    std::uint64_t unread_ = 0;       // bytes the pass may still read from the file
    int fd_ = -1;
    int openResult_ = -1;
    std::string line_;      // a line that is not one piece of the buffer
    std::string_view last_; // what ReadLine returned last
};
