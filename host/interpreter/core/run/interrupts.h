// Diverting the run to an interrupt routine between two statements, and coming back. Routines do not nest.
#pragma once

#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/run/flow_state.h"

#include <optional>

namespace host {

// What the routine must not disturb.
struct InterruptedState {
    std::optional<int> label_return_index; // a SUB keeps its own in its scope level
    OnErrorState on_error;
    PendingRest pending_rest;
    bool branch_test_jumped;
    int resume_skip_index;
    int64_t sleep_left_ms; // of the PAUSE that was interrupted; 0 for none
};

// Holds a value while an interrupt routine runs.
inline std::optional<InterruptedState> g_Interrupted;

// True when it has entered a routine: a run that was sleeping is then running, until the routine returns.
bool RunPendingInterrupt();

// For IRETURN and for the END SUB of an interrupt SUB.
void RestoreInterruptReturnState();

} // namespace host
