#pragma once

#include <cstddef>

// gcc says so by __SANITIZE_ADDRESS__, clang by __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define VALUECHART_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VALUECHART_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(VALUECHART_ADDRESS_SANITIZER)
inline constexpr bool UnderAddressSanitizer = true;
#else
inline constexpr bool UnderAddressSanitizer = false;
#endif

/// Heap bytes the process has allocated and not yet freed: AddressSanitizer's
/// own count in a sanitizer build (it replaces malloc), otherwise glibc's,
/// the blocks in its arenas plus the large ones it maps one by one.
std::size_t HeapInUse();
