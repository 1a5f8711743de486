#include "tests/valuefile/SystemCallFaults.h"

#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <stdexcept>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

// The linker sends the calls of everything in this executable to the
// __wrap_ functions below, and __real_ reaches the C library; the names are
// the linker's, hence the reserved identifiers.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
int __real_open(const char* path, int flags, ...);
ssize_t __real_read(int fd, void* buffer, size_t count);
int __real_close(int fd);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

constexpr const char* WatchedName = "output.csv";

struct Rule {
    SystemCall call;
    int nth;
    int error;                    // 0: no failure, only the action
    std::function<void()> action; // may be empty
    bool after = false;           // the action runs once the call returned
};

struct Schedule {
    bool active = false;
    std::array<int, 3> counts{};
    std::vector<Rule> rules;
    std::set<int> watched; // descriptors of WatchedName
};

Schedule& TheSchedule() {
    static Schedule schedule;
    return schedule;
}

std::size_t Index(SystemCall call) {
    return static_cast<std::size_t>(call);
}

/// Counts one call of `call` and applies the rules for it. Returns the errno it
/// must fail with, or 0 to let the call through.
int Arrive(SystemCall call) {
    Schedule& schedule = TheSchedule();
    const int nth = ++schedule.counts[Index(call)];
    int error = 0;
    for (const Rule& rule : schedule.rules) {
        if (rule.call != call || rule.nth != nth) {
            continue;
        }
        if (rule.action && !rule.after) {
            rule.action();
        }
        if (rule.error != 0) {
            error = rule.error;
        }
    }
    return error;
}

/// Runs the actions due after the call of `call` just counted.
void Leave(SystemCall call) {
    const Schedule& schedule = TheSchedule();
    const int nth = schedule.counts[Index(call)];
    for (const Rule& rule : schedule.rules) {
        if (rule.call == call && rule.nth == nth && rule.after && rule.action) {
            rule.action();
        }
    }
}

} // namespace

// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {

int __wrap_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        std::va_list arguments;
        va_start(arguments, flags);
        // The analyzer of clang 14 does not see va_start initialise a std::va_list.
        mode = va_arg(arguments, mode_t); // NOLINT(clang-analyzer-valist.Uninitialized)
        va_end(arguments);
    }
    Schedule& schedule = TheSchedule();
    const bool watched = schedule.active && std::strcmp(path, WatchedName) == 0;
    if (watched) {
        if (const int error = Arrive(SystemCall::Open); error != 0) {
            errno = error;
            return -1;
        }
    }
    const int fd = __real_open(path, flags, mode);
    if (watched) {
        if (fd >= 0) {
            schedule.watched.insert(fd);
        }
        const int error = errno;
        Leave(SystemCall::Open);
        errno = error;
    }
    return fd;
}

ssize_t __wrap_read(int fd, void* buffer, size_t count) {
    Schedule& schedule = TheSchedule();
    if (schedule.active && schedule.watched.contains(fd)) {
        if (const int error = Arrive(SystemCall::Read); error != 0) {
            errno = error;
            return -1;
        }
    }
    return __real_read(fd, buffer, count);
}

int __wrap_close(int fd) {
    Schedule& schedule = TheSchedule();
    if (!schedule.active || schedule.watched.erase(fd) == 0) {
        return __real_close(fd);
    }
    const int error = Arrive(SystemCall::Close);
    const int result = __real_close(fd);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return result;
}
}
// NOLINTEND(bugprone-reserved-identifier)

SystemCallFaults::SystemCallFaults() {
    Schedule& schedule = TheSchedule();
    if (schedule.active) {
        throw std::logic_error("only one SystemCallFaults at a time");
    }
    schedule = Schedule{};
    schedule.active = true;
}

SystemCallFaults::~SystemCallFaults() {
    TheSchedule() = Schedule{};
}

SystemCallFaults& SystemCallFaults::Fail(SystemCall call, int nth, int error) {
    TheSchedule().rules.push_back({call, nth, error, {}});
    return *this;
}

SystemCallFaults& SystemCallFaults::Before(SystemCall call, int nth, std::function<void()> action) {
    TheSchedule().rules.push_back({call, nth, 0, std::move(action)});
    return *this;
}

SystemCallFaults& SystemCallFaults::After(SystemCall call, int nth, std::function<void()> action) {
    TheSchedule().rules.push_back({call, nth, 0, std::move(action), true});
    return *this;
}

int SystemCallFaults::Count(SystemCall call) const {
    return TheSchedule().counts[Index(call)];
}
