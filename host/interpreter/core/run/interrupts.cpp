#include "host/interpreter/core/run/interrupts.h"

#include "host/interpreter/core/run/breakpoints.h"
#include "host/interpreter/core/run/calls.h"
#include "host/interpreter/core/run/execution.h"
#include "host/interpreter/core/run/hooks.h"
#include "platform/clock.h"

#include <utility>

namespace host {
namespace {

// The routine starts with errors ending the run, whatever the interrupted code had chosen.
void EnterInterrupt(int first_index, std::optional<int> label_return_index)
{
    const bool was_sleeping = g_RunState == RunState::Sleeping;
    g_Interrupted = {
        .label_return_index = label_return_index,
        .on_error = std::exchange(g_OnErrorState, {}),
        .pending_rest = std::exchange(g_Flow.pending_rest, {}),
        .branch_test_jumped = std::exchange(g_Flow.branch_test_jumped, false),
        .resume_skip_index = std::exchange(g_ResumeSkipIndex, -1),
        .sleep_left_ms = was_sleeping ? std::max<int64_t>(g_PauseWake - platform::ElapsedMilliseconds(), 1) : 0,
    };
    NoteOnErrorCounting();
    g_RunState = RunState::Running;
    g_CurrentLineIndex = first_index;
}

} // namespace

bool RunPendingInterrupt()
{
    if (g_Interrupted || g_DebugPaused)
        return false;
    const std::string name = TakePendingInterrupt();
    if (name.empty())
        return false;

    if (const auto routine = g_SubTable.find(name); routine != g_SubTable.end()) {
        if (EnterSubCall(*routine->second, {}, CallKind::Interrupt, g_CurrentLineIndex))
            EnterInterrupt(routine->second->header + 1, std::nullopt);
    } else if (const auto label = g_Labels.find(name); label != g_Labels.end()) {
        EnterInterrupt(label->second, g_CurrentLineIndex);
    }

    // An event that could not be delivered is lost, but it is no fault of the statement that comes next.
    ClearInterpreterError();
    g_NeedsAttention = true;
    return g_Interrupted.has_value();
}

void RestoreInterruptReturnState()
{
    if (!g_Interrupted)
        return;
    InterruptedState state = *std::exchange(g_Interrupted, std::nullopt);
    g_OnErrorState = std::move(state.on_error);
    // The returning statement is about to be counted against ON ERROR SKIP, and must not be.
    g_OnErrorState.skip_just_set = true;
    NoteOnErrorCounting();
    g_Flow.pending_rest = std::move(state.pending_rest);
    g_Flow.branch_test_jumped = state.branch_test_jumped;
    g_ResumeSkipIndex = state.resume_skip_index;
    if (state.sleep_left_ms > 0)
        SleepRun(state.sleep_left_ms);
    g_NeedsAttention = true;
}

} // namespace host
