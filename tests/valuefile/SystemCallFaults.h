#pragma once

#include <functional>

/// The system calls of the value file reader that a test can disturb.
enum class SystemCall { Open, Read, Close };

/// While an object of this class lives, the open, read and close calls made on
/// "output.csv" (this executable links with --wrap for them) are counted and
/// follow its schedule: a chosen call can fail with a chosen errno, and an
/// action can run just before or just after a chosen call. Calls are numbered from 1 per
/// kind; read and close count only on descriptors of "output.csv". Only one
/// object may live at a time.
class SystemCallFaults {
public:
    SystemCallFaults();
    ~SystemCallFaults();

    SystemCallFaults(const SystemCallFaults&) = delete;
    SystemCallFaults& operator=(const SystemCallFaults&) = delete;
    SystemCallFaults(SystemCallFaults&&) = delete;
    SystemCallFaults& operator=(SystemCallFaults&&) = delete;

    /// Makes call number `nth` of `call` fail with errno `error`. A failing
    /// open or read does nothing else; a failing close first releases the
    /// descriptor, as Linux does.
    SystemCallFaults& Fail(SystemCall call, int nth, int error);

    /// Runs `action` just before call number `nth` of `call` is made.
    SystemCallFaults& Before(SystemCall call, int nth, std::function<void()> action);

    /// Runs `action` just after call number `nth` of `call` returned, before
    /// its caller goes on.
    SystemCallFaults& After(SystemCall call, int nth, std::function<void()> action);

    /// How many calls of `call` were made so far, failed ones included.
    int Count(SystemCall call) const;
};
