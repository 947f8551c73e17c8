// The statement loop, and the state that it shares with the handlers of statements.
#pragma once

#include <cstdint>

#include "firmware/interpreter/text.h"

#pragma GCC visibility push(hidden)

namespace fw {

extern Text cmdline;        // the running statement's arguments, behind its keyword and spaces
extern Text nextstmt;       // where the loop goes on: the statement's end, unless the handler jumps
extern Text CurrentLinePtr; // the start of the program line being run; null at the prompt
extern Text CmdTokenPtr;    // the running statement's command token
extern int cmdtoken;        // its row of commandtbl
extern int ExecDepth;       // how many ExecuteProgram calls are active

extern bool OptionNoCheck; // OPTION NOCHECK: no break key and no interrupts between statements
extern bool AbortEnd;      // the run is ending by the break key

inline constexpr int kTraceLines = 128;
extern Text TraceBuff[kTraceLines]; // a ring of the lines last started
extern int TraceBuffIndex;          // its next slot
extern bool TraceOn;

// Prepares the interpreter after a start; called once, before the first prompt.
void InitBasic();

// Runs tokenised text until its end. Errors, END and the break key leave by a long jump instead.
void ExecuteProgram(Text p);

// Runs the body of the FUNCTION numbered `routine` for a call read from text: as ExecuteProgram does, but where the
// body's END IF, ELSE and END FUNCTION go on without a handler of their own.
void ExecuteFunctionBody(Text body, int routine);

// How a FUNCTION's body is run for a call read from text, as its routine's layout notes it: not known yet, by the
// loop, or, for a body of one statement and its END FUNCTION, by a way of its own.
inline constexpr uint8_t kBodyUnknown = 0;
inline constexpr uint8_t kBodyLooped = 1;
inline constexpr uint8_t kBodyLone = 2;

// As ExecuteFunctionBody, for a body whose layout's kind is not kBodyLooped: a lone one run by its own way, where what
// the loop noted for it still stands, or one not known yet looked at first, its kind noted.
void ExecuteNotedBody(Text body, int routine);

// Runs a FUNCTION's body for a call read from text, by the way that `kind`, its routine's layout's, notes.
inline void RunFunctionBody(Text body, int routine, uint8_t kind)
{
    if (kind == kBodyLooped) [[likely]]
        return ExecuteFunctionBody(body, routine);
    ExecuteNotedBody(body, routine);
}

// Runs a FUNCTION's body for a call made by compiled code: as ExecuteProgram does, but where the compiled records run
// the body to its end, without the statement loop's own frame around them.
void ExecuteBody(Text body);

// Runs the one statement at `statement`, a command or the name of a SUB, leaving `nextstmt` to the caller and the
// handler.
void DispatchStatement(Text statement);

// Serves the network and the slow devices, and ends the run if the break key was pressed. Every long wait calls it.
// The end of a run defines it (statements/flow/run_control.cpp).
void CheckAbort();

} // namespace fw

#pragma GCC visibility pop
