/*
 * Runs work so that an error inside it comes back to the caller as false. Each RunRecovering links
 * a point in its own stack frame to the chain at ErrNext, and Recover jumps to the innermost one
 * in force, which PendingRecovery reports beforehand.
 */
#include "firmware/interpreter/error_recovery.h"

#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/function_result.h"
#include "firmware/sim/runtime/jump.h"

namespace fw {

namespace {

// Lies in the frame of its RunRecovering.
struct RecoveryPoint {
    Recovery recovery;
    const RecoveryPoint* outer;
    qln_jmp_buf resume;
};

constinit const RecoveryPoint* ErrNext = nullptr;

const RecoveryPoint* PointInForce()
{
    // Outside this range of OptionErrorSkip, Skip points are passed over for an outer point of
    // another kind.
    const bool skipping = OptionErrorSkip != kOnErrorAbort && OptionErrorSkip <= kOnErrorSkipLimit;
    const RecoveryPoint* point = ErrNext;
    while (point && point->recovery == Recovery::Skip && !skipping)
        point = point->outer;
    return point;
}

} // namespace

bool RunRecovering(Recovery recovery, void (*work)(void*), void* closure)
{
    // Set before qln_setjmp and never changed, so these still hold after the jump back.
    const int level = g_LocalIndex;
    const int frames = gosubindex;
    const int depth = ExecDepth;
    const Text line = CurrentLinePtr;
    const Text continuation = nextstmt;
    const Text function_arguments = ep;
    const ArgumentsSource* const arguments_source = g_ArgumentsSource;

    RecoveryPoint point;
    point.recovery = recovery;
    point.outer = ErrNext;
    if (qln_setjmp(point.resume) == 0) {
        ErrNext = &point;
        work(closure);
        ErrNext = point.outer;
        return true;
    }

    // Also drops inner points that the jump passed over, whose frames are gone.
    ErrNext = point.outer;
    if (g_LocalIndex > level) { // the error left FUNCTIONs half-way
        // Begun at level 1 and failing at 3, this clears from 2.
        ClearVars(level + 1);
        gosubindex = frames;
    }
    g_LocalIndex = level;
    ExecDepth = depth;
    CurrentLinePtr = line;
    nextstmt = continuation;
    ep = function_arguments;
    g_ArgumentsSource = arguments_source;
    return false;
}

Recovery PendingRecovery()
{
    const RecoveryPoint* const point = PointInForce();
    return point ? point->recovery : Recovery::None;
}

void Recover()
{
    // Callable only while PendingRecovery gives something other than None.
    qln_longjmp(PointInForce()->resume, 1);
}

void AbandonStatements()
{
    g_ArgumentsSource = nullptr;
    ErrNext = nullptr;
    ExecDepth = 0;
}

} // namespace fw
