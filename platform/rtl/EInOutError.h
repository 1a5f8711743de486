#pragma once

#include "platform/rtl/Exception.h"

/// The system failed to read or close a file that had been opened. Carries the
/// I/O code (InOutErrorCode) and the fixed message of that code.
class EInOutError : public Exception {
public:
    /// An error for I/O code `code`, with the message InOutErrorMessage(code).
    explicit EInOutError(int code);

    int ErrorCode() const noexcept { return code_; }

private:
    int code_;
};

/// The message shown for I/O code `code`: "File not found" (2), "Invalid
/// filename" (3), "Too many open files" (4), "File access denied" (5), "Read
/// beyond end of file" (100), "Disk full" (101), "Invalid numeric input" (106),
/// and "I/O error <code>" for every other code.
std::string InOutErrorMessage(int code);

/// The I/O code for the errno value `error`. Linux errno numbers overlap the
/// code space (EIO is 5, the code for "File access denied"), so the ones a file
/// read can meet are translated: ENOENT 2; ENOTDIR, ENAMETOOLONG, ELOOP 3;
/// EMFILE, ENFILE 4; EACCES, EPERM 5; ENOSPC, EDQUOT 101; EIO 1117. Every
/// other value is returned unchanged.
int InOutErrorCode(int error) noexcept;
