// Read-write memory at addresses of the caller's choice. A place that is already taken is never overwritten.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// The block starts as zeros.
[[nodiscard]] bool MapFixedMemory(uintptr_t address, size_t size);

// One block of zeros, seen at each of the addresses. After a failure none of them is mapped.
[[nodiscard]] bool MapAliasedMemory(std::span<const uintptr_t> addresses, size_t size);

void UnmapFixedMemory(uintptr_t address, size_t size);

// Returns a block of MapFixedMemory to zeros, at a cost that depends only on the pages that were touched.
void ZeroFixedMemory(uintptr_t address, size_t size);

// For a large block that is filled whole at once: asks for it to be backed by large pages where the system offers
// them, which makes filling it several times cheaper. Nothing else changes.
void PreferLargePages(void* start, size_t size);

// Makes every access to these whole pages a fault.
void MakeGuardPages(void* start, size_t size);
// Lets these pages be read and written again.
void RemoveGuardPages(void* start, size_t size);

} // namespace platform
