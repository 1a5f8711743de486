#pragma once

#include <cmath>
#include <cstddef>

/// The first index in [from, to) at which `holds` fails, knowing it holds at
/// `from` and, once failed, stays failed; `to` when it never fails. Galloping
/// costs O(log) of the distance found, so a column of one point costs O(1).
template <class Predicate>
std::size_t GallopForward(std::size_t from, std::size_t to, Predicate holds) {
    std::size_t good = from;
    std::size_t stride = 1;
    std::size_t bad = to;
    while (to - good > stride) {
        const std::size_t probe = good + stride;
        if (!holds(probe)) {
            bad = probe;
            break;
        }
        good = probe;
        stride *= 2;
    }
    std::size_t lo = good + 1;
    std::size_t hi = bad;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (holds(mid)) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

/// The mirror image: the first index i in [from, to) from which `holds` is
/// true up to `to`, knowing it holds at to - 1.
template <class Predicate>
std::size_t GallopBackward(std::size_t from, std::size_t to, Predicate holds) {
    std::size_t good = to - 1;
    std::size_t stride = 1;
    std::size_t bad = from; // the answer is at least `from`
    bool found = false;
    while (good - from >= stride) {
        const std::size_t probe = good - stride;
        if (!holds(probe)) {
            bad = probe;
            found = true;
            break;
        }
        good = probe;
        stride *= 2;
    }
    std::size_t lo = found ? bad + 1 : from;
    std::size_t hi = good;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (holds(mid)) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

/// GallopForward, trying `guess` first: taken when `holds` is true just
/// before it and false at it (or it is `to`), so that where arithmetic can
/// tell the answer, as for points whose x is their index, two tests find it.
/// Any guess gives the same answer.
template <class Predicate>
std::size_t GallopForwardFrom(std::size_t from, std::size_t to, std::size_t guess,
                              Predicate holds) {
    if (guess > from && guess <= to && holds(guess - 1) && (guess == to || !holds(guess))) {
        return guess;
    }
    return GallopForward(from, to, holds);
}

/// The first index at or above `x`, for points whose x is their index, as a
/// guess for GallopForwardFrom within (from, to]; `from`, which it never
/// takes, when it lies outside.
inline std::size_t IndexGuess(double x, std::size_t from, std::size_t to) {
    const double index = std::ceil(x);
    if (!(index > static_cast<double>(from) && index <= static_cast<double>(to))) {
        return from;
    }
    return static_cast<std::size_t>(index);
}
