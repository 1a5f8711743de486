#pragma once

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

/// Runs `action` and checks that it throws the error type `Error` (or one
/// derived from it) with the message `expected`, compared byte for byte (NUL
/// bytes included), and that what() gives the same bytes as a C string.
template <typename Error, typename Action>
void ExpectThrowMessage(Action&& action, std::string_view expected) {
    try {
        action();
        ADD_FAILURE() << "nothing thrown; expected " << typeid(Error).name() << ": "
                      << ::testing::PrintToString(std::string(expected));
    } catch (const Exception& error) {
        // One handler for every Exception, so that Error may be Exception itself.
        if constexpr (!std::is_same_v<Error, Exception>) {
            if (dynamic_cast<const Error*>(&error) == nullptr) {
                ADD_FAILURE() << "threw " << typeid(error).name() << " with "
                              << ::testing::PrintToString(error.Message()) << "; expected "
                              << typeid(Error).name();
                return;
            }
        }
        EXPECT_EQ(error.Message(), expected);
        EXPECT_STREQ(error.what(), std::string(expected).c_str());
    }
}
