// BASIC interrupts. A source only sets its flags and signals; between two statements the dispatcher enters the
// routine of the first source that is due. Routines do not nest. The sources are listed in sources.cpp.
#pragma once

#include "firmware/interpreter/statement_flags.h"

#include <cstdint>

#pragma GCC visibility push(hidden)

namespace fw {

// Where an interrupt routine starts in the program; null for none.
using InterruptRoutine = const uint8_t*;

// The routine that a SUB name, a label or a line number names.
InterruptRoutine GetIntAddress(const uint8_t* text);

// Tells the dispatcher that some source has become due. Any thread.
void IntSignal();

// For a source that has no signal of its own: makes the dispatcher scan after every statement, until no row of the
// source table says that it is still polled.
void StartPollingInterrupts();

// For a source that is a routine and a flag: the routine if both are set, and the flag is then cleared.
template <typename Flag>
InterruptRoutine TakeFlaggedRoutine(InterruptRoutine routine, Flag& flag)
{
    if (!routine || !flag)
        return nullptr;
    flag = false;
    return routine;
}

// IntReady, DispatchInterrupt and check_interrupt, which the statement loop calls, are in statement_flags.h.

// The statement to resume; not null exactly while a routine runs.
extern const uint8_t* InterruptReturn;

// Detaches SETTICK, ON KEY, ON PS2 and INTERRUPT, and forgets a running routine, signals and an interrupted PAUSE.
void ClearInterrupts();

// The part of that which is due whenever a program ends; ON KEY for any key, ON PS2 and INTERRUPT stay attached.
void StopInterrupts();

// ON KEY routine
extern InterruptRoutine OnKeyGOSUB;

// ON KEY key, routine
extern InterruptRoutine KeyInterrupt;
extern volatile int keyselect;
extern volatile bool Keycomplete;

// ON PS2 routine
extern InterruptRoutine OnPS2GOSUB;
extern volatile bool PS2int;
extern volatile uint32_t PS2code;

// INTERRUPT routine
extern InterruptRoutine CSubInterrupt;
extern volatile bool CSubComplete;

} // namespace fw

#pragma GCC visibility pop
