#include "firmware/interpreter/error_recovery.h"

#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/function_result.h"
#include "firmware/sim/runtime/jump.h"

namespace fw {

namespace {

// In the frame of the innermost RunResumably.
constinit const qln_jmp_buf* ErrNext = nullptr;

} // namespace

bool RunResumably(void (*work)(void*), void* closure)
{
    const qln_jmp_buf* const outer = ErrNext;
    const int level = g_LocalIndex;
    const int frames = gosubindex;
    const int depth = ExecDepth;
    const Text function_arguments = ep;

    qln_jmp_buf resume;
    if (qln_setjmp(resume) == 0) {
        ErrNext = &resume;
        work(closure);
        ErrNext = outer;
        return true;
    }

    ErrNext = outer;
    // FUNCTIONs that the error left half-way.
    if (g_LocalIndex > level) {
        ClearVars(level + 1);
        gosubindex = frames;
    }
    g_LocalIndex = level;
    ExecDepth = depth;
    ep = function_arguments;
    return false;
}

bool ErrorWillResume()
{
    return ErrNext && OptionErrorSkip != kOnErrorAbort && OptionErrorSkip <= kOnErrorSkipLimit;
}

void ResumeAfterError()
{
    qln_longjmp(*ErrNext, 1);
}

void AbandonStatements()
{
    ErrNext = nullptr;
    ExecDepth = 0;
}

} // namespace fw
