#include "platform/forms/HandlerErrors.h"

#include "platform/forms/TApplication.h"
#include "platform/rtl/Exception.h"

#include <cstring>
#include <unistd.h>

namespace {

// The log's last resort: qCritical allocates, and may itself find no memory.
void Log(const char* text) noexcept {
    constexpr const char prefix[] = "valuechart: ";
    // A log line that cannot be written is lost; there is nothing else to do.
    if (::write(STDERR_FILENO, prefix, sizeof prefix - 1) < 0 ||
        ::write(STDERR_FILENO, text, std::strlen(text)) < 0 ||
        ::write(STDERR_FILENO, "\n", 1) < 0) {
        return;
    }
}

} // namespace

void HandOverError(QObject* sender, const std::exception& error) noexcept {
    try {
        if (Application != nullptr) {
            Application->HandleException(sender, error);
            return;
        }
    } catch (...) {
        // Inside a catch handler of a noexcept function: there is nobody
        // left to tell but the log.
        Log("the error display failed");
        return;
    }
    Log(error.what());
}

void HandOverCurrentException(QObject* sender) noexcept {
    try {
        throw;
    } catch (const std::exception& error) {
        HandOverError(sender, error);
    } catch (...) {
        try {
            HandOverError(sender, Exception("Unknown exception"));
        } catch (...) {
            // The Exception itself found no memory.
            Log("unknown exception");
        }
    }
}
