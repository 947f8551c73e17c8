#include "firmware/interpreter/calls/call_stack.h"

#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/profile_counts.h"
#include "firmware/interpreter/text.h"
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
    if (g_LocalIndex > 0) {
        ClearVars(g_LocalIndex);
        --g_LocalIndex;
    }
    --gosubindex;
    TempMemoryLevelEnded();
}

} // namespace fw
