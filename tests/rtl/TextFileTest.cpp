#include "platform/rtl/TextFile.h"

#include "tests/rtl/OpenDescriptors.h"
#include "tests/support/ExpectThrowMessage.h"
#include "tests/support/TemporaryWorkingDirectory.h"
#include "tests/support/WriteFile.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;

// The records of a file as the value file reader walks it: the first line
// from the first byte, then a line after each blank run until the data ends.
std::vector<std::string> Records(TextFile& file) {
    std::vector<std::string> records;
    do {
        records.emplace_back(file.ReadLine());
    } while (!file.SeekEof());
    return records;
}

std::size_t CountRecords(TextFile& file) {
    std::size_t count = 0;
    do {
        file.SkipLine();
        ++count;
    } while (!file.SeekEof());
    return count;
}

struct Layout {
    std::string name;
    std::string bytes;
    std::vector<std::string> records;
};

// Buffer sizes that put block ends inside a CR LF pair, right before a Ctrl-Z,
// inside blank runs and inside long lines, and on either side of the 64-byte
// steps the record count takes; the last one holds every file whole.
constexpr std::size_t BufferSizes[] = {1, 2, 3, 5, 8, 63, 64, 65, 130, 4096};

TEST(TextFile, SplitsRecordsTheSameForEveryBlockSize) {
    const std::string longLine(10000, '7');
    std::string sixtyRecords;
    std::vector<std::string> sixtyNumbers;
    for (int i = 0; i < 60; ++i) {
        sixtyNumbers.push_back(std::to_string(i * 7));
        sixtyRecords += sixtyNumbers.back() + (i % 3 == 0 ? "\r\n" : "\n \t\n");
    }
    const std::vector<Layout> rows = {
        {"EmptyFileHasOneEmptyRecord", "", {""}},
        {"OnlyBlanksAreOneRecord", " \t\r\n \n", {" \t"}},
        {"FirstLineEmpty", "\n1\n2\n", {"", "1", "2"}},
        {"FirstLineBlank", " \t\n1\n", {" \t", "1"}},
        {"BlankLinesBetweenAndAfterSkipped", "1\n\n2\n\n\n", {"1", "2"}},
        {"CrLfLikeLf", "1\r\n2\r\n", {"1", "2"}},
        {"LastLineWithoutLineEnd", "1\n2", {"1", "2"}},
        {"LoneCrLeftOutOfText", "\r0\n1\r2\r\n\r3\n4\r", {"0", "12", "3", "4"}},
        {"LoneCrDoesNotEndLine", "0\n1\r\r2\n", {"0", "12"}},
        {"LaterLeadingBlanksSkipped", "1\n  \t2\n", {"1", "2"}},
        {"FirstLineKeepsLeadingBlanks", "  1\n", {"  1"}},
        {"InnerAndTrailingBlanksKept", "0 \n1 \t2 \n", {"0 ", "1 \t2 "}},
        {"EveryControlByteIsBlank", "1\n\0\x01\x08\x0b\x0c\x1b\x1f 2"s, {"1", "2"}},
        {"SpaceIsBlankButBang", "1\n !\n", {"1", "!"}},
        {"DeleteAndHighBytesAreNotBlank", "1\n\x7f\n\x80\n", {"1", "\x7f", "\x80"}},
        {"NulInsideRecordKept", "0\n1\0002\n"s, {"0", "1\0002"s}},
        {"CtrlZAtLineStartEndsData",
         "1\n\x1a"
         "2\n",
         {"1"}},
        {"CtrlZInsideRecordEndsIt",
         "0\n12\x1a"
         "34\n5\n",
         {"0", "12"}},
        {"CtrlZBetweenCrAndLf", "0\n1\r\x1a\n2\n", {"0", "1"}},
        {"CtrlZAfterBlanksEndsData",
         "1\n  \n\x1a"
         "9",
         {"1"}},
        {"CtrlZFirstGivesOneEmptyRecord",
         "\x1a"
         "1\n",
         {""}},
        {"ByteOrderMarkBelongsToFirstRecord",
         "\xef\xbb\xbf"
         "1\n",
         {"\xef\xbb\xbf"
          "1"}},
        {"LongLineReadWhole", longLine + "\r\n" + longLine, {longLine, longLine}},
        // Long enough, for the smaller blocks, to be measured to their end
        // and read straight into place.
        {"LongLineCrsLeftOut",
         "1\r" + longLine + "\r\r" + longLine + "\r\n2\n",
         {"1" + longLine + longLine, "2"}},
        {"LongLineEndsAtCtrlZ",
         longLine + "3\x1a"
                    "4\n",
         {longLine + "3"}},
        {"LongLineOfNulsThenDigits",
         std::string(3000, '\0') + "5\n6",
         {std::string(3000, '\0') + "5", "6"}},
        {"LineOfNulsOnlyIsBlank", "1\n"s + std::string(200, '\0') + "\n2\n", {"1", "2"}},
        {"ManySpacesThenDigits", "1\n" + std::string(65536, ' ') + "23\n", {"1", "23"}},
        {"CtrlZAfterManyRecords",
         sixtyRecords + "\x1a"
                        "9\n",
         sixtyNumbers},
        {"CtrlZInsideALongBlankRun",
         "1\n" + std::string(150, ' ') +
             "\x1a"
             "9\n",
         {"1"}},
        {"ShortLastBlockAfterALineEnd", "0123456\n89", {"0123456", "89"}},
    };
    const TemporaryWorkingDirectory directory;
    for (const Layout& row : rows) {
        WriteFile("records", row.bytes);
        for (const std::size_t bufferSize : BufferSizes) {
            SCOPED_TRACE(row.name + " with blocks of " + std::to_string(bufferSize));
            TextFile file("records", bufferSize);
            ASSERT_TRUE(file.Open());
            EXPECT_EQ(Records(file), row.records);
            ASSERT_TRUE(file.Open()) << "reopening starts again at the first byte";
            EXPECT_EQ(CountRecords(file), row.records.size());
            ASSERT_TRUE(file.Open());
            file.SkipLine();
            EXPECT_EQ(1 + file.SkipRecords(), row.records.size());
            EXPECT_TRUE(file.SeekEof());
            file.Close();
        }
    }
}

struct Change {
    std::string name;
    std::string bytes;
    std::function<void()> afterOpen; // what another process does to the file
    std::vector<std::string> records;
};

// The size a regular file reports at Open bounds the pass, and the file's
// present size bounds it further, for short lines and for lines long enough
// to be measured and read into place: what is appended after the open is not
// read, and what is cut off is not made up.
TEST(TextFile, ReadsNoFurtherThanTheSizeAtOpenNorThanTheFile) {
    constexpr std::size_t MiB = std::size_t{1} << 20U;
    const auto append = [](const std::string& bytes) {
        return [bytes] {
            std::ofstream("records", std::ios::binary | std::ios::app) << bytes;
        };
    };
    const auto truncate = [](std::uintmax_t size) {
        return [size] {
            std::filesystem::resize_file("records", size);
        };
    };
    const std::string spaces(17 * MiB, ' ');
    const std::vector<Change> rows = {
        {"AppendedAfterOpen", "1\n2", append("3\n4\n"), {"1", "2"}},
        {"AppendedAfterALongLine", spaces + "5\n7", append("8\n"), {spaces + "5", "7"}},
        {"ShrunkAfterOpen", "1\n2\n3456\n", truncate(5), {"1", "2", "3"}},
        {"LongLineShrunkAfterOpen",
         std::string(20 * MiB, 'x') + "\n",
         truncate(17 * MiB),
         {std::string(17 * MiB, 'x')}},
    };
    const TemporaryWorkingDirectory directory;
    for (const Change& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFile("records", row.bytes);
        TextFile file("records");
        ASSERT_TRUE(file.Open());
        row.afterOpen();
        const std::vector<std::string> records = Records(file);
        ASSERT_EQ(records.size(), row.records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].size(), row.records[i].size()) << "record " << i;
            EXPECT_TRUE(records[i] == row.records[i]) << "record " << i;
        }
    }
}

// Size 0 means an empty file, but on the kernel's pseudo file systems, whose
// files report no size and are read to their end.
TEST(TextFile, ReadsAPseudoFileToItsEnd) {
    TextFile status("/proc/self/status");
    ASSERT_TRUE(status.Open());
    EXPECT_TRUE(status.ReadLine().starts_with("Name:"));
    EXPECT_GT(status.SkipRecords(), 5U);
}

// Holes read as NUL bytes, which are blanks: records around them count and
// read the same whether the holes are read or passed over.
TEST(TextFile, HolesOfASparseFileAreBlanks) {
    const TemporaryWorkingDirectory directory;
    const auto writeAt = [](std::uintmax_t offset, const std::string& bytes) {
        std::fstream out("records", std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(offset));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    constexpr std::uintmax_t MiB = std::uintmax_t{1} << 20U;
    WriteFile("records", "1\n");
    std::filesystem::resize_file("records", 40 * MiB);
    writeAt(9 * MiB + 5, "2\n");
    writeAt(20 * MiB - 1, "34");
    for (const std::size_t bufferSize : {std::size_t{65536}, TextFile::DefaultBufferSize}) {
        TextFile file("records", bufferSize);
        ASSERT_TRUE(file.Open());
        file.SkipLine();
        EXPECT_EQ(file.SkipRecords(), 2U);
        ASSERT_TRUE(file.Open());
        const std::vector<std::string> records = Records(file);
        ASSERT_EQ(records.size(), 3U);
        EXPECT_EQ(records[2].size(), 20 * MiB + 1);
        EXPECT_EQ(records[2].substr(0, 3), "34"s + '\0');
    }
    // A record that runs over a hole into the data after it.
    WriteFile("records", "5");
    std::filesystem::resize_file("records", 30 * MiB);
    writeAt(30 * MiB, "ab\rc\n6\n");
    for (const std::size_t bufferSize : {std::size_t{65536}, TextFile::DefaultBufferSize}) {
        TextFile file("records", bufferSize);
        ASSERT_TRUE(file.Open());
        const std::vector<std::string> records = Records(file);
        ASSERT_EQ(records.size(), 2U);
        EXPECT_EQ(records[0], "5"s + std::string(30 * MiB - 1, '\0') + "abc");
        EXPECT_EQ(records[1], "6");
        ASSERT_TRUE(file.Open());
        EXPECT_EQ(CountRecords(file), 2U);
    }
    WriteFile("records", "");
    std::filesystem::resize_file("records", 30 * MiB);
    TextFile file("records");
    ASSERT_TRUE(file.Open());
    file.SkipLine();
    EXPECT_EQ(file.SkipRecords(), 0U);
    // A hole after the last record is blanks up to the end of data.
    WriteFile("records", "1\n");
    std::filesystem::resize_file("records", 30 * MiB);
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(Records(file), (std::vector<std::string>{"1"}));
}

TEST(TextFile, TakenLineHasRoomForItsMessage) {
    const TemporaryWorkingDirectory directory;
    const std::string longLine(5000, 'x');
    WriteFile("records", "12\n" + longLine + "\n");
    TextFile file("records", 1000);
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(file.ReadLine(), "12");
    EXPECT_EQ(file.TakeLine(), "12");
    EXPECT_FALSE(file.SeekEof());
    EXPECT_EQ(file.ReadLine(), longLine);
    std::string taken = file.TakeLine();
    EXPECT_EQ(taken, longLine);
    // The message is built in the line's own storage: no second copy.
    const std::size_t room = taken.capacity();
    taken.insert(taken.begin(), '\'');
    taken.append("' is not a valid integer value");
    EXPECT_EQ(taken.capacity(), room);
}

TEST(TextFile, StaysAtTheEndOfData) {
    const TemporaryWorkingDirectory directory;
    WriteFile("records", "1\n\x1a"
                         "2\n");
    TextFile file("records", 3);
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(file.ReadLine(), "1");
    EXPECT_TRUE(file.SeekEof());
    EXPECT_EQ(file.ReadLine(), "");
    file.SkipLine();
    EXPECT_TRUE(file.SeekEof());
}

// A socket bound to a name in the file system; opening that name fails.
class UnixSocket {
public:
    explicit UnixSocket(const std::string& name) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        name.copy(address.sun_path, sizeof(address.sun_path) - 1);
        bound_ =
            fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~UnixSocket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    UnixSocket(const UnixSocket&) = delete;
    UnixSocket& operator=(const UnixSocket&) = delete;
    UnixSocket(UnixSocket&&) = delete;
    UnixSocket& operator=(UnixSocket&&) = delete;

    bool Bound() const { return bound_; }

private:
    int fd_;
    bool bound_ = false;
};

TEST(TextFile, OpensOnlyRegularFilesAndNeverBlocks) {
    const TemporaryWorkingDirectory directory;
    WriteFile("regular", "1\n");
    std::filesystem::create_symlink("regular", "link-to-regular");
    std::filesystem::create_directory("directory");
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    std::filesystem::create_symlink("/dev/zero", "zero");
    std::filesystem::create_symlink("loop", "loop");
    const UnixSocket socket("socket");
    ASSERT_TRUE(socket.Bound());

    struct Kind {
        const char* name;
        const char* fileName;
        int openResult;
    };
    const std::vector<Kind> rows = {
        {"RegularFile", "regular", 0},       {"LinkToRegularFile", "link-to-regular", 0},
        {"Missing", "missing", 2},           {"MissingDirectory", "missing/regular", 2},
        {"FileAsDirectory", "regular/x", 3}, {"LinkLoop", "loop", 3},
        {"Directory", "directory", 5},       {"FifoWithoutWriter", "fifo", 5},
        {"LinkToDevZero", "zero", 5},        {"Socket", "socket", ENXIO},
    };
    for (const Kind& row : rows) {
        SCOPED_TRACE(row.name);
        const std::ptrdiff_t before = CountOpenDescriptors();
        TextFile file(row.fileName);
        EXPECT_EQ(file.Open(), row.openResult == 0);
        EXPECT_EQ(file.OpenResult(), row.openResult);
        if (row.openResult != 0) {
            EXPECT_EQ(CountOpenDescriptors(), before);
        }
    }
}

TEST(TextFile, ReadingAClosedFileFails) {
    const TemporaryWorkingDirectory directory;
    WriteFile("records", "1\n2\n");
    TextFile file("records");
    ExpectThrowMessage<EInOutError>([&] { file.SeekEof(); }, "I/O error 103");
    ASSERT_TRUE(file.Open());
    file.Close();
    ExpectThrowMessage<EInOutError>([&] { file.ReadLine(); }, "I/O error 103");
    ExpectThrowMessage<EInOutError>([&] { file.SkipLine(); }, "I/O error 103");
    EXPECT_NO_THROW(file.Close());
}

} // namespace
