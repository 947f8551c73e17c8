#include "firmware/interpreter/calls/call_stack.h"

#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/profile_counts.h"
#include "firmware/interpreter/loop_stacks.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/variable_store.h"
#include "firmware/interpreter/variables.h"

namespace fw {

Text gosubstack[kCallStackSize];
Text errorstack[kCallStackSize];
Text substack[kCallStackSize];
int gosubindex = 0;

namespace {

// The level's locals go last, the frame already dropped: nothing in their freeing looks at the frames, the level or
// the loops, and so it is the call that ends the pop, with no registers of its own to save around it.
[[gnu::always_inline]] inline void DropFrame()
{
    --gosubindex;
    TempMemoryLevelEnded();
    // The prompt is at level 0 even when a stopped program has left frames behind.
    if (const int level = g_LocalIndex; level > 0) {
        // What ClearVars does above level 0, without the call on the way.
        CutLoopStacks(level);
        g_LocalIndex = level - 1;
        ReleaseLocals(level);
    }
}

[[gnu::noinline, gnu::cold]] void DropTimedFrame()
{
    LeaveLocalFrame();
    DropFrame();
}

} // namespace

void PopCallFrame()
{
    if (g_perf_subtime_us) [[unlikely]]
        return DropTimedFrame();
    DropFrame();
}

} // namespace fw
