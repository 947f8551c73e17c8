// What the flow of control carries from one statement to the next, beyond the position itself.
#pragma once

#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/variables/scopes.h"

namespace host {

struct ForRecord {
    VariableRef variable;
    double limit;
    double step;
    int body_line;
    // The step as an integer, when adding it to an integer counter gives what adding the float would: for a whole
    // step that is far from the edges of the float's exact integers. 0 otherwise.
    int64_t whole_step = 0;
};

// Where a RETURN goes back to: the record after the GOSUB's.
struct GosubReturn {
    int line;
};

// Statements of a single-line IF that are still to run, in place of its record, after a SUB call or a wait.
struct PendingRest {
    int index = 0; // of the record; 0 for none
    std::u16string text;
};

struct FlowState {
    std::vector<ForRecord> for_stack;
    std::vector<GosubReturn> gosub_stack;  // for the whole program, whatever the scope level
    std::vector<InterpValue> select_stack; // selectors whose CASE has not been chosen yet
    PendingRest pending_rest;

    // An ELSEIF, ELSE or CASE decides whether its branch runs when a failed test jumped to it, and leaves the block
    // when the branch before it ran into it. The first flag becomes the second for exactly one statement.
    bool branch_test_jumped = false;
    bool arrived_from_branch_test = false;

    bool inline_mode = false; // the statement is part of a single-line IF, or was typed: it cannot open a block
    bool jumped = false;      // it has chosen the next record, even if that is the one that follows anyway
    bool repeats = false;     // it waits, and wants to run again
};

inline FlowState g_Flow;

inline void JumpTo(int index)
{
    g_NextLineIndex = index;
    g_Flow.jumped = true;
}

inline const ProgramLine& CurrentLine()
{
    return ProgramLineAt(g_CurrentLineIndex);
}

// The loops below this belong to the callers of the running routine.
inline size_t ForStackFloor()
{
    return g_ScopeTable[g_ScopeLevel].for_depth;
}

inline void TruncateForStack(size_t depth)
{
    while (g_Flow.for_stack.size() > depth)
        g_Flow.for_stack.pop_back();
}

} // namespace host
