// Working memory for drawing routines. It is the statement's temporary memory, so an error cannot leak it.
#pragma once

#include "firmware/interpreter/heap.h"

#include <algorithm>
#include <span>

namespace fw {

// Zeroed.
template <typename T>
std::span<T> TakeScratch(size_t count)
{
    return {static_cast<T*>(GetTempMainMemory(static_cast<int64_t>(std::max<size_t>(count, 1) * sizeof(T)))), count};
}

// For routines that one statement may call many times: only so many temporary blocks can be alive at once.
template <typename T>
void ReleaseScratch(std::span<T> block)
{
    ClearSpecificTempMemory(block.data());
}

} // namespace fw
