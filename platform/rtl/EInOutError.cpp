/*
 * Maps errno values to I/O codes and I/O codes to fixed messages. The constructor expects a code,
 * so an errno value goes through InOutErrorCode first: ENOSPC becomes 101, which reads "Disk
 * full".
 */
#include "platform/rtl/EInOutError.h"

#include <cerrno>
#include <string>

// The message is built from the parameter, as the base is constructed before code_ is set.
EInOutError::EInOutError(int code) : Exception(InOutErrorMessage(code)), code_(code) {}

std::string InOutErrorMessage(int code) {
    switch (code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        return "I/O error " + std::to_string(code);
    }
}

int InOutErrorCode(int error) noexcept {
    switch (error) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
        return 5;
    case ENOSPC:
    case EDQUOT:
        return 101;
    case EIO:
        // The desktop system's own code for a device I/O error: passing EIO (5)
        // through would read "File access denied".
        return 1117;
    default:
        // EINVAL (22), for example, stays 22 and reads "I/O error 22".
        return error;
    }
}
