#pragma once

#include <cstddef>

// The line-end rule every reader of a value file shares, written once: a line
// ends at its first LF, and the data ends at the first Ctrl-Z; every CR is left
// out of a line's text, so CR LF ends a line as LF does and a CR anywhere else
// is dropped.

/// The first LF (10) or Ctrl-Z (26) in [from, to), or `to` when there is none.
const char* FindLineEnd(const char* from, const char* to) noexcept;

/// Erases every CR (13) of text[0, size) in place, the other bytes kept in
/// their order at the front; returns how many are left.
std::size_t EraseCrs(char* text, std::size_t size) noexcept;
