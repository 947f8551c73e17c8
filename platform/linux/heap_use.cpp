#include "platform/heap_use.h"

#include <cstdio>
#include <malloc.h>

#ifdef __SANITIZE_ADDRESS__
// Under AddressSanitizer malloc is the sanitizer's own, which the C library's arenas never see: its own count is the
// one that grows with the program.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace platform {

size_t HeapBytesInUse()
{
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    // The blocks of the arenas, and the large ones that have a mapping of their own.
    return info.uordblks + info.hblkhd;
#endif
}

size_t AvailableMemoryBytes()
{
    std::FILE* file = std::fopen("/proc/meminfo", "re");
    if (!file)
        return 0;
    char line[128];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, file)) {
        if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1)
            break;
    }
    std::fclose(file);
    return static_cast<size_t>(kib) * 1024;
}

} // namespace platform
