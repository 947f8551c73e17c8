/*
 * Maps memory at addresses the caller names, either as private pages or as several views of the
 * same pages, and adjusts such ranges afterwards. Both ways of mapping go through one helper that
 * never displaces an existing mapping, and a failed call leaves nothing of its own mapped.
 */
#include "platform/fixed_memory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace platform {
namespace {

bool MapAt(uintptr_t address, size_t size, int flags, int file)
{
    void* const wanted = reinterpret_cast<void*>(address);
    void* const placed = mmap(wanted, size, PROT_READ | PROT_WRITE, flags | MAP_FIXED_NOREPLACE, file, 0);
    // A kernel that does not know the flag takes the address as a hint.
    if (placed != MAP_FAILED && placed != wanted)
        munmap(placed, size);
    return placed == wanted;
}

} // namespace

bool MapFixedMemory(uintptr_t address, size_t size)
{
    return MapAt(address, size, MAP_PRIVATE | MAP_ANONYMOUS, -1);
}

bool MapAliasedMemory(std::span<const uintptr_t> addresses, size_t size)
{
    const int file = memfd_create("quillon-aliased", MFD_CLOEXEC);
    if (file < 0)
        return false;

    size_t mapped = 0;
    // The new file is empty, and touching a mapped page beyond its end would raise SIGBUS.
    if (ftruncate(file, static_cast<off_t>(size)) == 0) {
        while (mapped < addresses.size() && MapAt(addresses[mapped], size, MAP_SHARED, file))
            ++mapped;
    }
    // Each mapping keeps the file alive by itself.
    close(file);

    if (mapped == addresses.size())
        return true;
    for (const uintptr_t address : addresses.first(mapped))
        UnmapFixedMemory(address, size);
    return false;
}

void UnmapFixedMemory(uintptr_t address, size_t size)
{
    munmap(reinterpret_cast<void*>(address), size);
}

void ZeroFixedMemory(uintptr_t address, size_t size)
{
    // Private anonymous pages read as zero after this; the shared pages of MapAliasedMemory would
    // keep their contents.
    madvise(reinterpret_cast<void*>(address), size, MADV_DONTNEED);
}

void PreferLargePages(void* start, size_t size)
{
    constexpr uintptr_t kLargePage = 2 << 20;
    // Only whole 2 MiB pages inside the range count: 5 MiB starting at 3 MiB gives 4 to 8 MiB,
    // while 2 MiB starting at 1 MiB gives none.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(start) + size) & ~(kLargePage - 1);
    if (first < last)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void MakeGuardPages(void* start, size_t size)
{
    mprotect(start, size, PROT_NONE);
}

void RemoveGuardPages(void* start, size_t size)
{
    mprotect(start, size, PROT_READ | PROT_WRITE);
}

} // namespace platform
