#pragma once

// gcc says so by __SANITIZE_ADDRESS__, clang by __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define VALUECHART_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VALUECHART_LEAK_CHECKS 1
#endif
#endif
#if defined(VALUECHART_LEAK_CHECKS)
#include <sanitizer/lsan_interface.h>
#endif

/// While it lives, LeakSanitizer reports nothing allocated on this thread as
/// a leak; the sanitizer's other checks go on. For tests that make an
/// allocation fail inside Qt's own code: the failure unwinds through frames
/// Qt builds without clean-up, which leave what they held behind, and Qt's
/// state may keep a little more for good. Does nothing in other builds.
class LeakChecksOff {
public:
    LeakChecksOff() {
#if defined(VALUECHART_LEAK_CHECKS)
        __lsan_disable();
#endif
    }
    ~LeakChecksOff() {
#if defined(VALUECHART_LEAK_CHECKS)
        __lsan_enable();
#endif
    }
    LeakChecksOff(const LeakChecksOff&) = delete;
    LeakChecksOff& operator=(const LeakChecksOff&) = delete;
    LeakChecksOff(LeakChecksOff&&) = delete;
    LeakChecksOff& operator=(LeakChecksOff&&) = delete;
};
