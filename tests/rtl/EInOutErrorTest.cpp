/*
 * Pins down two tables of the I/O error type by running rows of examples through it: the message
 * that belongs to each code, and the code that each errno value becomes.
 */
#include "platform/rtl/EInOutError.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct CodeMessage {
    int code;
    std::string message;
};

TEST(EInOutError, CarriesTheFixedMessageOfItsCode) {
    // Codes without a wording of their own, negative ones included, fall back to "I/O error " and
    // the number, as the rows from 1 onwards expect.
    const std::vector<CodeMessage> rows = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {1, "I/O error 1"},
        {6, "I/O error 6"},
        {103, "I/O error 103"},
        {1117, "I/O error 1117"},
        {-1, "I/O error -1"},
    };
    for (const CodeMessage& row : rows) {
        SCOPED_TRACE(row.code);
        const EInOutError error(row.code);
        EXPECT_EQ(error.ErrorCode(), row.code);
        EXPECT_EQ(error.Message(), row.message);
        EXPECT_STREQ(error.what(), row.message.c_str());
    }
}

struct Translation {
    // Shown in the trace when a row fails, since the number behind an errno name differs between
    // systems.
    const char* name;
    int error;
    int code;
};

TEST(InOutErrorCode, TranslatesErrnoIntoTheCodeSpace) {
    // Several errno values may share a code, as EACCES and EPERM share 5. The last three rows
    // expect a value without a translation to come back unchanged.
    const std::vector<Translation> rows = {
        {"ENOENT", ENOENT, 2},      {"ENOTDIR", ENOTDIR, 3}, {"ENAMETOOLONG", ENAMETOOLONG, 3},
        {"ELOOP", ELOOP, 3},        {"EMFILE", EMFILE, 4},   {"ENFILE", ENFILE, 4},
        {"EACCES", EACCES, 5},      {"EPERM", EPERM, 5},     {"ENOSPC", ENOSPC, 101},
        {"EDQUOT", EDQUOT, 101},    {"EIO", EIO, 1117},      {"EINVAL", EINVAL, EINVAL},
        {"EISDIR", EISDIR, EISDIR}, {"EBADF", EBADF, EBADF},
    };
    for (const Translation& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(InOutErrorCode(row.error), row.code);
    }
}

} // namespace
