#include "tests/reliability/ResourceUse.h"

#include <malloc.h>

#if defined(VALUECHART_ADDRESS_SANITIZER)
// The sanitizer runtime's own interface; gcc installs no header for it.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

std::size_t HeapInUse() {
#if defined(VALUECHART_ADDRESS_SANITIZER)
    return __sanitizer_get_current_allocated_bytes();
#else
    // uordblks alone misses every block above the mmap threshold, which is
    // where a leaked value list or record text would sit.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}
