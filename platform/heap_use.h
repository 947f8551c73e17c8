// How much memory the process holds and the PC has to spare, for limits that keep a program from exhausting it.
#pragma once

#include <cstddef>

namespace platform {

// The bytes that the process's allocator has handed out and not yet been given back, on every thread. It walks the
// allocator's lists, so it costs more the more freed blocks they hold: call it now and then, not per allocation.
size_t HeapBytesInUse();

// What the PC could give a process now without swapping, as the system reckons it; 0 when it cannot be told.
size_t AvailableMemoryBytes();

} // namespace platform
