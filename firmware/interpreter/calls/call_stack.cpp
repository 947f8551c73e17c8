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

void PopCallFrame()
{
    LeaveLocalFrame();
    // The prompt is at level 0 even when a stopped program has left frames behind.
    if (const int level = g_LocalIndex; level > 0) {
        // What ClearVars does above level 0, without the call on the way.
        ReleaseLocals(level);
        CutLoopStacks(level);
        g_LocalIndex = level - 1;
    }
    --gosubindex;
    TempMemoryLevelEnded();
}

} // namespace fw
