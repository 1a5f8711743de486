#pragma once

#include <cstddef>

/// Throws std::bad_alloc when the system cannot give `bytes` more bytes of
/// memory now (MemAvailable of /proc/meminfo), so that a block of gigabytes
/// fails as an allocation instead of being promised and then, when its pages
/// are touched, ending the process or another one. Blocks below 64 MiB are not
/// looked at, nor is anything on a system that does not tell.
void RequireAvailableMemory(std::size_t bytes);
