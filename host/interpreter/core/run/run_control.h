// Starting, driving and ending runs: what the main loop and the menus call.
#pragma once

#include "host/interpreter/core/run/run_state.h"

#include <string>

namespace host {

// Simulate > Run on Quillon Interpreter.
inline bool g_ForceHostInterpreter = false;

// Set around RunProgram by the first Step.
inline bool g_RunStartedByStep = false;

// Set around RunProgram for CHAIN: the globals, the pins and the console survive.
inline bool g_KeepVariables = false;

// Set around RunProgram for the program that a reset starts: the banner that the reset printed stays.
inline bool g_KeepConsole = false;

// What RUN or CHAIN hands to the next run, and what this run was given (KX.CMDLINE$).
inline std::u16string g_PendingCommandLine;
inline std::u16string g_RunCommandLine;

// Run, or Continue when paused. The bridge chooses the engine.
void RunProgram();

// The run on the host interpreter. `engine` is the console's first line, which names the engine and why.
void StartHostRun(const std::string& program, const std::string& engine);

// One turn of the main loop: the background service, then statements for at most some 20 ms.
void RunInterpreterSlice();

// Takes in the edits made while paused. False when they broke the program: the run stays paused on the old one.
bool PrepareRun();

// While nothing runs, prepares the editor's program and declares its globals, so that the panes can show them.
void RescanProgram();

// Ends either engine's run and shows the message in the status bar. `error_line` is the editor's line of an error
// that a line of it caused.
void EndRun(RunEnd end, std::string_view message, int error_line = 0);

// Stops the run, if any, with the message. Does nothing, and is true, when no program runs.
bool EndRunIfActive(std::string_view message);

// NEW.
void ClearProgramMemory();

// Drops what was parsed and resolved, which depends on the board's keywords. Call it when the board changes.
void ForgetCompiledStatements();

} // namespace host
