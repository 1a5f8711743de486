#include "platform/rtl/AvailableMemory.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <new>

namespace {

TEST(AvailableMemory, RefusesOnlyWhatTheSystemCannotGive) {
    EXPECT_NO_THROW(RequireAvailableMemory(0));
    EXPECT_NO_THROW(RequireAvailableMemory(std::size_t{63} << 20U));
    // No machine has an exbibyte to spare.
    EXPECT_THROW(RequireAvailableMemory(std::size_t{1} << 60U), std::bad_alloc);
}

} // namespace
