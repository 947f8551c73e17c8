// The running FOR and DO loops. The compiled stream works on the same entries.
#pragma once

#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"

#pragma GCC visibility push(hidden)

namespace fw {

inline constexpr int kMaxLoopDepth = 20;

union LoopNumber {
    int64_t i;
    double f;
};

struct ForStackEntry {
    Text loop_start; // behind the zero that ends the FOR statement
    Text next_stmt;  // the command token of its NEXT
    LoopNumber* var_ptr;
    uint8_t var_type; // of the variable, the limit and the step
    uint8_t level;    // the SUB level at which the FOR ran
    LoopNumber limit;
    LoopNumber step;

    bool InRange() const
    {
        if (var_type == kTypeInteger)
            return step.i < 0 ? var_ptr->i >= limit.i : var_ptr->i <= limit.i;
        return !(step.f >= 0 && var_ptr->f > limit.f) && !(step.f < 0 && var_ptr->f < limit.f);
    }

    // Returns whether the body runs again.
    bool Advance() const
    {
        if (var_type == kTypeInteger)
            var_ptr->i += step.i;
        else
            var_ptr->f += step.f;
        return InRange();
    }
};

// A loop's test that compares one variable with one constant, and so needs no evaluator. One that does not, but is
// kept as a short form for the place of its text, is Short.
struct FastTest {
    enum class State : uint8_t { NotTried, Compiled, Unusable, Short };

    State state;
    Operator comparison; // with the variable on the left
    bool until;
    bool integer_variable;
    bool integer_constant; // only together with an integer variable
    int slot;
    const LoopNumber* variable;
    LoopNumber constant;

    bool Repeats() const;
};

struct DoStackEntry {
    Text cond;      // the test of the DO statement, or null
    Text loop_stmt; // the command token of its LOOP
    Text do_stmt;   // the zero that ends the DO statement
    uint8_t level;
    bool is_until; // of `cond`
    FastTest fast;
};

extern ForStackEntry g_forstack[kMaxLoopDepth];
extern int g_forindex;
extern DoStackEntry g_dostack[kMaxLoopDepth];
extern int g_doindex;

// Both drop the entry that the same loop may have left at this level when a GOTO left it, and check the depth.
void MakeRoomForFor(const LoopNumber* variable);
void MakeRoomForDo(Text do_stmt);

// The part of StepForLoops after the loop at `index` has run out: it is dropped, and the outer loops that the same
// NEXT closes are stepped in turn.
Text LeaveForLoop(int index);

// Does the NEXT statement that closes entry `index`. Returns where the loop, or an outer one that the same NEXT
// closes, starts again; null when they have all ended.
Text StepForLoops(int index);

// Drops the loops of this SUB level and deeper. Most levels that are left hold none, as a call's body whose loops have
// all ended: each stack's top is looked at once, and only a stack that holds one of them is walked and written.
inline void CutLoopStacks(int level)
{
    if (int fors = g_forindex; fors > 0 && g_forstack[fors - 1].level >= level) [[unlikely]] {
        do
            --fors;
        while (fors > 0 && g_forstack[fors - 1].level >= level);
        g_forindex = fors;
    }
    if (int dos = g_doindex; dos > 0 && g_dostack[dos - 1].level >= level) [[unlikely]] {
        do
            --dos;
        while (dos > 0 && g_dostack[dos - 1].level >= level);
        g_doindex = dos;
    }
}

// The variable in this slot is being erased.
void DoFastForget(int slot);

// The storage from `begin` to `end` is going: FOR loops over a variable there are dropped, so that their NEXT is an
// error, and DO tests that read one use the evaluator.
void ForgetLoopsOver(const void* begin, const void* end);

// Compiles the text of a WHILE or UNTIL test if it has the right shape.
FastTest DoFastCompile(Text test, bool until);

} // namespace fw

#pragma GCC visibility pop
