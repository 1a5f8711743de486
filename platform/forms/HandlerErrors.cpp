#include "platform/forms/HandlerErrors.h"

#include "platform/forms/TApplication.h"
#include "platform/rtl/Exception.h"

#include <QtGlobal>

void HandOverError(QObject* sender, const std::exception& error) noexcept {
    try {
        if (Application != nullptr) {
            Application->HandleException(sender, error);
            return;
        }
    } catch (...) {
        // Inside a catch handler of a noexcept function: there is nobody
        // left to tell but the log.
        qCritical("valuechart: the error display failed");
        return;
    }
    qCritical("valuechart: %s", error.what());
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
            qCritical("valuechart: unknown exception");
        }
    }
}
