#include "platform/forms/TApplication.h"
#include "platform/rtl/TextFile.h"
#include "tests/reliability/ErrorBoxReader.h"
#include "tests/reliability/SeriesCheck.h"
#include "tests/support/TemporaryWorkingDirectory.h"
#include "tests/support/WriteFile.h"
#include "tests/valuefile/SystemCallFaults.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

using namespace std::string_literals;
using Values = std::vector<std::int32_t>;

constexpr std::size_t HugeRecord = 200'000'000;
constexpr std::size_t LongLine = 10'000'000;

// The words after the quoted record, as the box shows them.
constexpr std::string_view NotAnInteger = "' is not a valid integer value.";

// What a failing click shows: the box's text and the size of the whole
// message it was made from.
struct Box {
    QString text;
    std::size_t messageSize;
};

QString Latin1(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A box for a short record: the whole message and its full stop.
Box ShortBox(const std::string& record) {
    const std::string shown = "'" + record + std::string(NotAnInteger);
    return {Latin1(shown), shown.size() - 1};
}

// A box for a record of `size` copies of `byte`: the text is cut to its first
// 800 and last 100 characters around " ... ", the message keeps it all.
Box LongBox(char byte, std::size_t size) {
    const std::string head = "'" + std::string(799, byte);
    const std::string tail =
        std::string(100 - NotAnInteger.size(), byte) + std::string(NotAnInteger);
    return {Latin1(head + " ... " + tail), size + NotAnInteger.size()};
}

// Writes `prefix`, `count` copies of `byte` and `suffix` to output.csv in
// blocks, so that a file of hundreds of megabytes needs no copy in memory.
void WriteRepeated(std::string_view prefix, char byte, std::size_t count, std::string_view suffix) {
    std::ofstream out("output.csv", std::ios::binary | std::ios::trunc);
    out.write(prefix.data(), static_cast<std::streamsize>(prefix.size()));
    const std::string block(std::size_t{1} << 20U, byte);
    for (std::size_t left = count; left > 0;) {
        const std::size_t piece = std::min(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(piece));
        left -= piece;
    }
    out.write(suffix.data(), static_cast<std::streamsize>(suffix.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write output.csv");
    }
}

void Write(std::string_view bytes) {
    WriteFile("output.csv", bytes);
}

// Puts a new file in the value file's place in one step, as an editor saving
// it does: a reader that still has the old one open goes on reading that.
void ReplaceWith(std::string_view bytes) {
    WriteFile("output.csv.new", bytes);
    std::filesystem::rename("output.csv.new", "output.csv");
}

std::string Repeat(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

Values Filled(std::size_t count, std::int32_t value, Values front = {}) {
    front.resize(count, value);
    return front;
}

struct HostileCase {
    const char* name;
    std::function<void()> write;                    // makes output.csv in the working directory
    std::function<void(SystemCallFaults&)> disturb; // changes the file during the click
    std::variant<Values, Box> outcome;              // what the series then holds, or the box
};

// Each click starts from a chart that shows a small good file, so that a
// failure is seen to leave it standing and a load to replace it.
class HostileFiles : public ::testing::Test {
protected:
    HostileFiles() { form_.show(); }

    void ShowGoodFile() {
        Write("5\n7\n6\n");
        const int before = boxes_.Count();
        form_.Button1->click();
        ASSERT_EQ(boxes_.Count(), before) << boxes_.Last().message;
        ASSERT_TRUE(HoldsValues(*form_.Series1, Values{5, 7, 6}));
    }

    // The click and the paint after it, each timed for the log: the run
    // finishing within CTest's limit is what shows they answer in time.
    void ClickAndPaint(const char* name) {
        const auto started = std::chrono::steady_clock::now();
        form_.Button1->click();
        const auto clicked = std::chrono::steady_clock::now();
        QApplication::processEvents();
        const QImage picture = form_.Chart1->grab().toImage();
        const auto painted = std::chrono::steady_clock::now();
        EXPECT_FALSE(picture.isNull());
        std::cout << "hostile: " << name << ": click "
                  << std::chrono::duration<double>(clicked - started).count() << " s, paint "
                  << std::chrono::duration<double>(painted - clicked).count() << " s\n";
    }

    void Run(const std::vector<HostileCase>& rows) {
        for (const HostileCase& row : rows) {
            SCOPED_TRACE(row.name);
            ASSERT_NO_FATAL_FAILURE(ShowGoodFile());
            row.write();
            const int before = boxes_.Count();
            {
                std::optional<SystemCallFaults> faults;
                if (row.disturb) {
                    row.disturb(faults.emplace());
                }
                ClickAndPaint(row.name);
            }
            if (const auto* const values = std::get_if<Values>(&row.outcome)) {
                EXPECT_EQ(boxes_.Count(), before) << boxes_.Last().message.substr(0, 200);
                EXPECT_TRUE(HoldsValues(*form_.Series1, *values));
            } else {
                ExpectBox(std::get<Box>(row.outcome), before);
            }
            std::filesystem::remove_all("output.csv");
        }
        // Whatever came last, the next click is served as usual.
        ShowGoodFile();
    }

    void ExpectBox(const Box& box, int before) const {
        ASSERT_EQ(boxes_.Count(), before + 1);
        const ErrorBoxReader::Seen& seen = boxes_.Last();
        EXPECT_EQ(seen.message.size(), box.messageSize);
        ASSERT_TRUE(seen.boxShown);
        EXPECT_EQ(seen.text, box.text);
        EXPECT_EQ(seen.caption, Application->Title());
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        EXPECT_EQ(seen.buttons, 1);
        // A box larger than the screen would have its button out of reach.
        EXPECT_LE(seen.size.width(), seen.screen.width());
        EXPECT_LE(seen.size.height(), seen.screen.height());
        EXPECT_TRUE(HoldsValues(*form_.Series1, Values{5, 7, 6}));
    }

    const TemporaryWorkingDirectory scratch_;
    TForm1 form_;
    const ErrorBoxReader boxes_;
};

TEST_F(HostileFiles, HugeLongAndControlByteFilesGiveTheirListOrAShortBox) {
    const std::size_t ctrlZOnes = 1'500'000;
    Run({
        {"HugeRecordOfDigitsWithoutLineFeed",
         [] { WriteRepeated("", '9', HugeRecord, ""); },
         {},
         LongBox('9', HugeRecord)},
        {"HugeRecordOfBlanksEndingInANumber",
         [] { WriteRepeated("", ' ', HugeRecord - 1, "7"); },
         {},
         Values{7}},
        {"LineOfTenMillionDigits",
         [] { WriteRepeated("5\n", '8', LongLine, "\n6\n"); },
         {},
         LongBox('8', LongLine)},
        {"LinesOfTenMillionBlanks",
         [] {
             WriteRepeated("", ' ', LongLine,
                           "5\n" + std::string(LongLine, '\t') + "6\r\n" +
                               std::string(LongLine, '\r') + "7");
         },
         {},
         Values{5, 6, 7}},
        {"NulBytes",
         [] { WriteRepeated("", '\0', std::size_t{1} << 20U, ""); },
         {},
         LongBox('\0', std::size_t{1} << 20U)},
        {"ControlBytesInsideARecord",
         [] { Write("1\n2\x01\x7f\0 3\n4\n"s); },
         {},
         ShortBox("2\x01\x7f\0 3"s)},
        {"CarriageReturnsAlone", [] { Write("1\r2\r3\r\n4\r"); }, {}, Values{123, 4}},
        {"OnlyCarriageReturns",
         [] { WriteRepeated("", '\r', std::size_t{1} << 20U, ""); },
         {},
         ShortBox("")},
        {"CtrlZFirst",
         [] {
             Write("\x1a"
                   "5\n");
         },
         {},
         ShortBox("")},
        {"CtrlZAfterARecord",
         [] {
             Write("1\n2\n\x1a"
                   "3\n");
         },
         {},
         Values{1, 2}},
        {"CtrlZInsideARecord",
         [] {
             Write("1\n23\x1a"
                   "45\n6\n");
         },
         {},
         Values{1, 23}},
        {"CtrlZAfterACarriageReturn", [] { Write("7\r\x1a\n8\n"); }, {}, Values{7}},
        {"CtrlZFarIntoALargeFile",
         [ctrlZOnes] {
             Write(Repeat("1\n", ctrlZOnes) + "\x1a"
                                              "bad\n");
         },
         {},
         Filled(ctrlZOnes, 1)},
    });
}

TEST_F(HostileFiles, FileChangedDuringTheLoadGivesZerosOrTheNewRecords) {
    // Large enough for several blocks of the reader, so that a change after
    // its first read lands in the middle of a pass.
    const std::size_t manyRecords = 1'000'000;
    const std::string many = Repeat("1\n", manyRecords);
    const auto writeMany = [&many] {
        Write(many);
    };
    const auto writeThree = [] {
        Write("1\n2\n3\n");
    };
    // The counting pass meets the end of data at the first read after the
    // truncation, so it counts the records of the reader's first block.
    const std::size_t firstBlock = TextFile::DefaultBufferSize / 2;

    Run({
        {"DeletedBetweenThePasses", writeThree,
         [](SystemCallFaults& f) {
             f.Before(SystemCall::Open, 2, [] { std::filesystem::remove("output.csv"); });
         },
         Values{0, 0, 0}},
        {"TruncatedBetweenThePasses", writeThree,
         [](SystemCallFaults& f) { f.Before(SystemCall::Open, 2, [] { Write(""); }); },
         ShortBox("")},
        {"ReplacedBetweenThePasses", writeThree,
         [](SystemCallFaults& f) { f.Before(SystemCall::Open, 2, [] { ReplaceWith("8\n9\n"); }); },
         Values{8, 9, 0}},
        {"ReplacedByADirectoryBetweenThePasses", writeThree,
         [](SystemCallFaults& f) {
             f.Before(SystemCall::Open, 2, [] {
                 std::filesystem::remove("output.csv");
                 std::filesystem::create_directory("output.csv");
             });
         },
         Values{0, 0, 0}},
        {"DeletedWhileTheCountingPassReads", writeMany,
         [](SystemCallFaults& f) {
             f.Before(SystemCall::Read, 2, [] { std::filesystem::remove("output.csv"); });
         },
         Filled(manyRecords, 0)},
        {"ReplacedWhileTheCountingPassReads", writeMany,
         [](SystemCallFaults& f) { f.Before(SystemCall::Read, 2, [] { ReplaceWith("8\n9\n"); }); },
         Filled(manyRecords, 0, {8, 9})},
        {"TruncatedWhileTheCountingPassReads", writeMany,
         [](SystemCallFaults& f) { f.Before(SystemCall::Read, 2, [] { Write("9\n"); }); },
         Filled(firstBlock, 0, {9})},
    });
}

// The first record of an executable is its bytes up to the first LF, NULs and
// other control bytes among them, or up to a Ctrl-Z, CRs left out.
std::string FirstRecordOf(const std::string& bytes) {
    const std::string line = bytes.substr(0, bytes.find_first_of("\n\x1a"));
    std::string record;
    for (const char byte : line) {
        if (byte != '\r') {
            record += byte;
        }
    }
    return record;
}

TEST_F(HostileFiles, CopyOfAnExecutableShowsItsFirstLineWhole) {
    std::string bytes(static_cast<std::size_t>(std::filesystem::file_size("/proc/self/exe")), '\0');
    std::ifstream in("/proc/self/exe", std::ios::binary);
    ASSERT_TRUE(in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())));
    const std::string record = FirstRecordOf(bytes);
    ASSERT_NE(record.find('\0'), std::string::npos) << "an ELF header holds NUL bytes";

    ASSERT_NO_FATAL_FAILURE(ShowGoodFile());
    Write(bytes);
    ClickAndPaint("CopyOfAnExecutable");

    ASSERT_EQ(boxes_.Count(), 1);
    const ErrorBoxReader::Seen& seen = boxes_.Last();
    EXPECT_EQ(seen.message,
              "'" + record + std::string(NotAnInteger.substr(0, NotAnInteger.size() - 1)));
    // Every byte of the record shows as one character: a NUL neither ends the
    // text nor goes missing.
    const QString quoted = Latin1("'" + record);
    if (seen.message.size() + 1 <= 1000) {
        EXPECT_EQ(seen.text, quoted + Latin1(std::string(NotAnInteger)));
    } else {
        EXPECT_EQ(seen.text.size(), 905);
        EXPECT_EQ(seen.text.left(800), quoted.left(800));
        EXPECT_TRUE(seen.text.endsWith(Latin1(std::string(NotAnInteger))));
    }
    EXPECT_LE(seen.size.width(), seen.screen.width());
    EXPECT_LE(seen.size.height(), seen.screen.height());
    EXPECT_TRUE(HoldsValues(*form_.Series1, Values{5, 7, 6}));
    ShowGoodFile();
}

} // namespace
