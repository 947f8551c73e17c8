// What asks the statement loop for work between two statements. The flags share one word, so that the usual "nothing"
// costs a statement one read; each writer sets only its own byte, from whichever thread it runs on.
#pragma once

#include <cstdint>

#pragma GCC visibility push(hidden)

namespace fw {

// Why the interrupt dispatcher must look at all.
union InterruptSummary {
    uint32_t any;
    struct {
        uint16_t signals; // saturates
        bool polled_source : 1;
        bool pin_armed : 1;
        bool gui_controls; // they are serviced between statements too
    };
};

union StatementFlags {
    uint64_t any;
    struct {
        bool temp_memory_changed; // firmware thread: a statement took temporary memory
        bool routine_checks_due;  // the tick: `routinechecks` is due
        bool abort;               // console input: the break key arrived
        bool flash_changed;       // firmware thread: a statement changed the flash, whose image takes it at the end
        InterruptSummary interrupts;
    };
};
static_assert(sizeof(StatementFlags) == sizeof(uint64_t));

extern volatile StatementFlags StatementChecks;

// Set by each tick and cleared by `routinechecks`, so that the statement loop can poll without reading the clock.
inline constexpr volatile bool& RoutineChecksDue = StatementChecks.routine_checks_due;

// The break key arrived; `CheckAbort` acts on it.
inline constexpr volatile bool& KXAbort = StatementChecks.abort;

// Why the interrupt dispatcher must look at all: a part of the statement loop's flags.
inline constexpr volatile InterruptSummary& IntReady = StatementChecks.interrupts;

// The interrupts' dispatcher (system/interrupts/interrupts.h).
bool DispatchInterrupt();

// Between statements: true when it has pointed `nextstmt` at a routine.
inline bool check_interrupt()
{
    return IntReady.any != 0 && DispatchInterrupt();
}

} // namespace fw

#pragma GCC visibility pop
