#pragma once

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <typeinfo>

/// Runs `action` and checks that it throws exactly the error type `Error` with
/// the message `expected`, compared byte for byte (NUL bytes included), and
/// that what() gives the same bytes as a C string.
template <typename Error, typename Action>
void ExpectThrowMessage(Action&& action, std::string_view expected) {
    try {
        action();
        ADD_FAILURE() << "nothing thrown; expected " << typeid(Error).name() << ": "
                      << ::testing::PrintToString(std::string(expected));
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), expected);
        EXPECT_STREQ(error.what(), std::string(expected).c_str());
    } catch (const Exception& error) {
        ADD_FAILURE() << "threw " << typeid(error).name() << " with "
                      << ::testing::PrintToString(error.Message()) << "; expected "
                      << typeid(Error).name();
    }
}
