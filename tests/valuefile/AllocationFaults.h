#pragma once

#include <cstddef>

/// The executable that links this replaces every form of operator new and
/// delete with its own, on top of malloc, so that a test
/// can make a chosen allocation fail with std::bad_alloc. While an object of
/// this class lives, the allocations made through operator new are counted
/// from 1 and follow its schedule. Only one object may live at a time.
class AllocationFaults {
public:
    AllocationFaults();
    ~AllocationFaults();

    AllocationFaults(const AllocationFaults&) = delete;
    AllocationFaults& operator=(const AllocationFaults&) = delete;
    AllocationFaults(AllocationFaults&&) = delete;
    AllocationFaults& operator=(AllocationFaults&&) = delete;

    /// Makes allocation number `nth` fail.
    AllocationFaults& FailNth(int nth);

    /// Makes the first allocation of `least` to `most` bytes fail.
    AllocationFaults& FailFirstSized(std::size_t least, std::size_t most = ~std::size_t{0});

    /// How many allocations were asked for so far, the failed one included.
    int Count() const;

    /// Whether a scheduled failure has happened.
    bool Failed() const;

    /// Bytes handed out by operator new and not yet given back, over the
    /// whole life of the process.
    static std::size_t LiveBytes();

    /// The most LiveBytes() has been since the last ResetPeak().
    static std::size_t PeakBytes();
    static void ResetPeak();
};
