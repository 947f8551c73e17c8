// Which engine runs a program. Normally Run decides for each program; in console mode the Console is a terminal on
// the core, Run types the program into it, and there is no debugger.
#pragma once

#include <string>
#include <string_view>

namespace host {

enum class EngineChoice { Automatic = 0, CoreConsole = 1 };

inline EngineChoice g_EngineChoice = EngineChoice::Automatic;

inline bool IsConsoleMode()
{
    return g_EngineChoice == EngineChoice::CoreConsole;
}

// The last run was on the core. Kept by ShowEngineBadge.
inline bool g_BadgeShowsCore = false;

void SetEngine(EngineChoice engine);

// Run, Break and the debugger's commands in console mode.
void SendProgramToCore();
void SendCoreBreak();
void ShowCoreNotWiredMessage();

} // namespace host
