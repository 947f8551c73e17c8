// The one return stack of GOSUB, SUB and FUNCTION calls and BASIC interrupts. Each frame is also a variable level.
#pragma once

#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/profile_counts.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/variable_store.h"
#include "firmware/interpreter/variables.h"
#include "firmware/interpreter/loop_stacks.h"

#pragma GCC visibility push(hidden)

namespace fw {

inline constexpr int kMaxCallDepth = 50;
inline constexpr int kCallStackSize = kMaxCallDepth + 2; // an interrupt is never refused

extern Text gosubstack[kCallStackSize]; // the statement to return to; null in the frame of a FUNCTION
extern Text errorstack[kCallStackSize]; // the calling line
extern Text substack[kCallStackSize];   // the SUB or FUNCTION statement; null for a GOSUB
extern int gosubindex;                  // frames in use

// The caller has checked the depth.
inline void PushCallFrame(Text return_to, Text definition)
{
    gosubstack[gosubindex] = return_to;
    errorstack[gosubindex] = CurrentLinePtr;
    substack[gosubindex] = definition;
    ++gosubindex;
    ++g_LocalIndex;
    EnterLocalFrame(-1);
}

// Drops the innermost frame with the locals and loops of its level. Its entries stay readable at `gosubindex`.
void PopCallFrame();

// The same for a FUNCTION's frame whose level still holds just the numbers and references that its ready frame made,
// as at every depth of a recursion, with no loop of its own and no profile timing it: the pop and the freeing of the
// level in one, with what they share read once. Any other frame takes PopCallFrame, which changes what this does in
// the same order.
#ifdef QUILLON_EDITION
[[gnu::always_inline]] inline void PopFunctionFrame()
{
    const int level = g_LocalIndex;
    const int count = g_Localvarcnt;
    const int made = SymPlainFrameLocals(level, count);
    if (made < 0 || g_perf_subtime_us || (g_forindex > 0 && g_forstack[g_forindex - 1].level >= level) ||
        (g_doindex > 0 && g_dostack[g_doindex - 1].level >= level)) [[unlikely]]
        return PopCallFrame();
    --gosubindex;
    TempMemoryLevelEnded();
    g_LocalIndex = level - 1;
    ReleaseFrameLocals(level, count, made);
}
#endif

// The same for RETURN and END SUB: a GOSUB's frame whose level holds no local and no loop and that no profile times,
// as at nearly every return from a GOSUB, is dropped here, without the release of the level that finds nothing to do.
#ifdef QUILLON_EDITION
inline void PopReturnFrame()
{
    const int level = g_LocalIndex;
    const bool bare = !substack[gosubindex - 1] && level > 0 && !g_perf_subtime_us &&
                      (g_Localvarcnt == 0 || g_slotrec[g_Localvarcnt - 1]->level < level) &&
                      (g_forindex == 0 || g_forstack[g_forindex - 1].level < level) &&
                      (g_doindex == 0 || g_dostack[g_doindex - 1].level < level);
    if (!bare)
        return PopCallFrame();
    g_LocalIndex = level - 1;
    --gosubindex;
    TempMemoryLevelEnded();
}
#endif

} // namespace fw

#pragma GCC visibility pop
