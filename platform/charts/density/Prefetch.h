#pragma once

// Asks for the cache line holding `address` ahead of the read that needs it.
// GCC's builtin is only a hint to the compiler as well, which it drops from
// some inlined helpers (one behind a bounds test, for one); on x86 the
// instruction is written out, so that it stays wherever it is asked for. A
// prefetch never faults and reads nothing the program sees.
inline void PrefetchLine(const void* address) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address);
#endif
}
