#include "tests/rtl/OpenDescriptors.h"
#include "tests/support/ExpectThrowMessage.h"
#include "tests/support/TemporaryWorkingDirectory.h"
#include "tests/support/WriteFile.h"
#include "tests/valuefile/AllocationFaults.h"
#include "valuefile/ReadValueFile.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

namespace {

using Values = std::vector<std::int32_t>;

constexpr std::size_t MiB = std::size_t{1} << 20U;

struct MemoryCase {
    const char* name;
    std::string bytes;
};

// Every allocation of a load in turn, the buffers of both passes, the list,
// the record text and the message among them, is made to fail: each failure
// ends the load with std::bad_alloc, the file closed and every byte it took
// given back. Counted up to the first load that no failure reaches, which
// then ends as it would have anyway.
TEST(ReadValueFileMemory, EveryFailedAllocationEndsTheLoadAndGivesItsMemoryBack) {
    const std::vector<MemoryCase> rows = {
        {"GoodRecords", "1\n2\n3\n"},
        {"ShortBadRecord", "1\nbad\n"},
        {"BadRecordAcrossBlocks", "1\n" + std::string(3 * MiB, 'x') + "\n2\n"},
    };
    const TemporaryWorkingDirectory directory;
    for (const MemoryCase& row : rows) {
        WriteFile("output.csv", row.bytes);
        bool reachedEveryAllocation = false;
        for (int nth = 1; nth < 100 && !reachedEveryAllocation; ++nth) {
            SCOPED_TRACE(std::string(row.name) + ", allocation " + std::to_string(nth));
            const std::size_t live = AllocationFaults::LiveBytes();
            const std::ptrdiff_t descriptors = CountOpenDescriptors();
            bool outOfMemory = false;
            {
                AllocationFaults faults;
                faults.FailNth(nth);
                try {
                    const Values values = ReadValueFile();
                } catch (const std::bad_alloc&) {
                    outOfMemory = true;
                } catch (const EConvertError&) {
                    EXPECT_FALSE(faults.Failed()) << "a failed allocation became another error";
                }
                EXPECT_EQ(outOfMemory, faults.Failed());
                reachedEveryAllocation = !faults.Failed();
            }
            EXPECT_EQ(AllocationFaults::LiveBytes(), live);
            EXPECT_EQ(CountOpenDescriptors(), descriptors);
        }
        EXPECT_TRUE(reachedEveryAllocation) << row.name;
    }
}

// A record of many megabytes is held once: the message is made in the
// storage the record text grew in, and that storage never grew to twice what
// the file could fill.
TEST(ReadValueFileMemory, HugeRecordIsHeldOnceInItsMessage) {
    constexpr std::size_t recordSize = 40 * MiB + 12345;
    const TemporaryWorkingDirectory directory;
    WriteFile("output.csv", std::string(recordSize, '\0'));
    AllocationFaults::ResetPeak();
    const std::size_t live = AllocationFaults::LiveBytes();
    try {
        ReadValueFile();
        ADD_FAILURE() << "no EConvertError";
    } catch (const EConvertError& error) {
        const std::string& message = error.Message();
        EXPECT_EQ(message.size(), recordSize + 31);
        EXPECT_EQ(message.substr(0, 2), std::string("'") + '\0');
        EXPECT_LE(message.capacity(), recordSize + 4096);
    }
    // At most the old and the new storage of the last growth, and the buffers.
    EXPECT_LE(AllocationFaults::PeakBytes() - live, recordSize * 2 + 4 * MiB);
    EXPECT_EQ(AllocationFaults::LiveBytes(), live);
}

// The list is the one allocation that grows with the count of records.
TEST(ReadValueFileMemory, FailedListAllocationEndsTheLoad) {
    const TemporaryWorkingDirectory directory;
    std::string bytes;
    for (int i = 0; i < 1'000'000; ++i) {
        bytes += "7\n";
    }
    WriteFile("output.csv", bytes);
    const std::size_t live = AllocationFaults::LiveBytes();
    {
        AllocationFaults faults;
        faults.FailFirstSized(4'000'000);
        EXPECT_THROW(ReadValueFile(), std::bad_alloc);
        EXPECT_TRUE(faults.Failed());
    }
    EXPECT_EQ(AllocationFaults::LiveBytes(), live);
    EXPECT_EQ(ReadValueFile().size(), 1'000'000U);
}

} // namespace
