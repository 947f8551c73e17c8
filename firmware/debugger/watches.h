// The sixteen watches, which pause the program when something happens to a variable.
#pragma once

#include <atomic>

namespace fw {

// One more than the highest slot in use.
extern std::atomic<int> s_dw_n;

inline bool HasWatches()
{
    return s_dw_n.load(std::memory_order_relaxed) != 0;
}

// On the firmware's thread, before each line. True when one fires.
bool TestWatches();

} // namespace fw
