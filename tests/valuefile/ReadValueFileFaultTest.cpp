#include "tests/rtl/OpenDescriptors.h"
#include "tests/support/ExpectThrowMessage.h"
#include "tests/support/TemporaryWorkingDirectory.h"
#include "tests/support/WriteFile.h"
#include "tests/valuefile/SystemCallFaults.h"
#include "valuefile/ReadValueFile.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <variant>
#include <vector>

namespace {

using Values = std::vector<std::int32_t>;

struct IoFailure {
    int code;
    std::string message;
};
using Outcome = std::variant<Values, IoFailure>;

// A pass reads no further than the size the file had at its open, so on this
// file each pass reads once: read 1 belongs to the counting pass and read 2 to
// the converting pass, unless a retried read shifts them.
constexpr const char* ThreeRecords = "1\n2\n3\n";

struct FaultCase {
    const char* name;
    std::function<void(SystemCallFaults&)> arrange;
    Outcome outcome;
};

void Replace(const std::string& bytes) {
    WriteFile("output.csv", bytes);
}

TEST(ReadValueFileFaults, EachFailureEndsTheLoadOrLeavesZeros) {
    const IoFailure deviceError{1117, "I/O error 1117"};
    const std::vector<FaultCase> rows = {
        {"ReadFailsInCountingPass", [](auto& f) { f.Fail(SystemCall::Read, 1, EIO); }, deviceError},
        {"ReadFailsInConvertingPass", [](auto& f) { f.Fail(SystemCall::Read, 2, EIO); },
         deviceError},
        {"ReadFailureKeepsItsErrno", [](auto& f) { f.Fail(SystemCall::Read, 2, EACCES); },
         IoFailure{5, "File access denied"}},
        {"CloseFailsAfterCountingPass", [](auto& f) { f.Fail(SystemCall::Close, 1, EIO); },
         deviceError},
        {"CloseFailsAfterConvertingPass", [](auto& f) { f.Fail(SystemCall::Close, 2, ENOSPC); },
         IoFailure{101, "Disk full"}},
        {"InterruptedReadsAreRepeated",
         [](auto& f) {
             f.Fail(SystemCall::Read, 1, EINTR).Fail(SystemCall::Read, 2, EINTR);
             f.Fail(SystemCall::Read, 4, EINTR);
         },
         Values{1, 2, 3}},
        {"FirstOpenFails", [](auto& f) { f.Fail(SystemCall::Open, 1, EACCES); }, Values{}},
        {"SecondOpenFails", [](auto& f) { f.Fail(SystemCall::Open, 2, EACCES); }, Values{0, 0, 0}},
        {"FileDeletedBetweenPasses",
         [](auto& f) {
             f.Before(SystemCall::Open, 2, [] { std::filesystem::remove("output.csv"); });
         },
         Values{0, 0, 0}},
        {"FileShrinksBetweenPasses",
         [](auto& f) { f.Before(SystemCall::Open, 2, [] { Replace("7\n"); }); }, Values{7, 0, 0}},
        {"FileGrowsBetweenPasses",
         [](auto& f) { f.Before(SystemCall::Open, 2, [] { Replace("4\n5\n6\n7\n8\n"); }); },
         Values{4, 5, 6}},
        {"ManyMoreRecordsAfterTheCountAreNotStored",
         [](auto& f) {
             f.Before(SystemCall::Open, 2, [] {
                 std::string many;
                 for (int i = 0; i < 1000; ++i) {
                     many += std::to_string(40 + i % 50) + "\n";
                 }
                 Replace(many);
             });
         },
         Values{40, 41, 42}},
        {"RecordsBeyondTheCountAreNotLookedAt",
         [](auto& f) { f.Before(SystemCall::Open, 2, [] { Replace("4\n5\n6\nbad\n"); }); },
         Values{4, 5, 6}},
    };
    const TemporaryWorkingDirectory directory;
    for (const FaultCase& row : rows) {
        SCOPED_TRACE(row.name);
        Replace(ThreeRecords);
        const std::ptrdiff_t descriptors = CountOpenDescriptors();
        SystemCallFaults faults;
        row.arrange(faults);
        if (const auto* values = std::get_if<Values>(&row.outcome)) {
            EXPECT_EQ(ReadValueFile(), *values);
        } else {
            const auto& failure = std::get<IoFailure>(row.outcome);
            try {
                ReadValueFile();
                ADD_FAILURE() << "no EInOutError";
            } catch (const EInOutError& error) {
                EXPECT_EQ(error.ErrorCode(), failure.code);
                EXPECT_EQ(error.Message(), failure.message);
            }
        }
        EXPECT_EQ(CountOpenDescriptors(), descriptors);
    }
}

// A writer appending a megabyte of records before each of the first 64 reads,
// faster than any reader.
void AppendBeforeEveryRead(SystemCallFaults& faults) {
    std::string records;
    for (int i = 0; i < (1 << 19); ++i) {
        records += "9\n";
    }
    const auto megabyte = std::make_shared<const std::string>(std::move(records));
    constexpr int Appends = 64;
    for (int read = 1; read <= Appends; ++read) {
        faults.Before(SystemCall::Read, read, [megabyte] {
            std::ofstream("output.csv", std::ios::binary | std::ios::app) << *megabyte;
        });
    }
}

// Each pass still ends, after the bytes the file held when it opened.
TEST(ReadValueFileFaults, FileGrowingWhileReadIsReadAsItWasAtOpen) {
    const TemporaryWorkingDirectory directory;
    Replace(ThreeRecords);
    SystemCallFaults faults;
    AppendBeforeEveryRead(faults);
    EXPECT_EQ(ReadValueFile(), (Values{1, 2, 3}));
    EXPECT_EQ(faults.Count(SystemCall::Read), 2);
}

// A file emptied just after a pass opened it and growing after its size was
// taken: that pass reads it as the empty file it then was, one empty record,
// and not what a writer adds for as long as it writes.
TEST(ReadValueFileFaults, FileEmptyWhenMeasuredIsReadAsEmpty) {
    const TemporaryWorkingDirectory directory;
    Replace(ThreeRecords);
    SystemCallFaults faults;
    faults.After(SystemCall::Open, 1, [] { Replace(""); });
    AppendBeforeEveryRead(faults);
    ExpectThrowMessage<EConvertError>([] { ReadValueFile(); }, "'' is not a valid integer value");
    EXPECT_EQ(faults.Count(SystemCall::Read), 0);
}

// A value file on procfs reports size 0 and is read to its end all the same.
TEST(ReadValueFileFaults, PseudoFileIsReadToItsEnd) {
    const TemporaryWorkingDirectory directory;
    std::string adjustment;
    std::ifstream("/proc/self/oom_score_adj") >> adjustment;
    ASSERT_FALSE(adjustment.empty());
    ASSERT_EQ(std::filesystem::file_size("/proc/self/oom_score_adj"), 0U);
    std::filesystem::create_symlink("/proc/self/oom_score_adj", "output.csv");
    EXPECT_EQ(ReadValueFile(), Values{std::stoi(adjustment)});
}

TEST(ReadValueFileFaults, ConversionFailureClosesTheFile) {
    const TemporaryWorkingDirectory directory;
    Replace("1\nbad\n3\n");
    const std::ptrdiff_t descriptors = CountOpenDescriptors();
    const SystemCallFaults faults;
    ExpectThrowMessage<EConvertError>([] { ReadValueFile(); },
                                      "'bad' is not a valid integer value");
    EXPECT_EQ(faults.Count(SystemCall::Open), 2);
    EXPECT_EQ(faults.Count(SystemCall::Close), 2);
    EXPECT_EQ(CountOpenDescriptors(), descriptors);
}

// Each of these opens at the system level on Linux; none may be read from, and
// none may block: a FIFO without a writer would hang a blocking open, and
// /dev/zero would be read for ever.
TEST(ReadValueFileFaults, NonRegularValueFileIsNeverRead) {
    struct Kind {
        const char* name;
        std::function<void()> make;
    };
    const std::vector<Kind> rows = {
        {"Directory",
         [] {
             std::filesystem::create_directory("output.csv");
         }},
        {"FifoWithoutWriter",
         [] {
             ASSERT_EQ(::mkfifo("output.csv", 0600), 0);
         }},
        {"LinkToDevZero",
         [] {
             std::filesystem::create_symlink("/dev/zero", "output.csv");
         }},
    };
    for (const Kind& row : rows) {
        SCOPED_TRACE(row.name);
        const TemporaryWorkingDirectory directory;
        row.make();
        const std::ptrdiff_t descriptors = CountOpenDescriptors();
        const SystemCallFaults faults;
        EXPECT_EQ(ReadValueFile(), Values{});
        EXPECT_EQ(faults.Count(SystemCall::Read), 0);
        EXPECT_EQ(CountOpenDescriptors(), descriptors);
    }
}

} // namespace
