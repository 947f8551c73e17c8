// A run on the firmware core. The host types at the core's console as a user would at a real board's: the OPTION
// lines, the program with AUTOSAVE, then RUN; and it watches until the prompt is back.
#pragma once

#include "host/devices/models/core_link.h"

#include <string_view>

namespace host {

enum class CoreRunState { Idle, SettingUp, Loading, Running };

CoreRunState GetCoreRunState();

// The present run is on the core. Only the bridge asks: the rest asks the run what it wants to know of it.
inline bool g_CoreRunActive = false;

// The running program has replaced itself, so the editor no longer shows what runs.
inline bool g_CoreRunsOtherProgram = false;

// The present or the last run on the core is that of a program expanded from its #INCLUDE files, whose lines the
// core numbers after the expansion.
inline bool g_CoreRunUsesIncludes = false;

inline constexpr std::string_view kRunningOnCoreStatus =
    "Running on the firmware core (Kestrel)   (Esc = Break, Shift+F5 = Stop)";

// Hands the program to the firmware core. False when the core did not start.
bool StartCoreRun(std::string_view program);

// As StartCoreRun, but types the command in place of RUN.
bool StartCoreRunWith(std::string_view program, std::string_view command);

// Types one line at the prompt of a core that waits there, as a run of its own.
void StartCorePromptCommand(std::string_view line);

// Sends Ctrl-C. A program that does not answer it in two seconds is ended by a reset.
void BreakCoreRun();

// The Stop command: Ctrl-C at first, a reset when it is given again.
void StopCoreRun();

// The run ends, for whatever reason: the core is left at its prompt.
void WindUpCoreRun();

} // namespace host
