// Which engine runs a program. Normally Run decides for each program; in console mode the Console is a terminal on
// the core, Run types the program into it, and there is no debugger.
#pragma once

#include "host/interpreter/engine.h"

#include <string>
#include <string_view>

namespace host {

enum class EngineChoice { Automatic = 0, CoreConsole = 1 };

inline EngineChoice g_EngineChoice = EngineChoice::Automatic;

inline bool IsConsoleMode()
{
    return g_EngineChoice == EngineChoice::CoreConsole;
}

// The badge shows the core: the last run was on it, or the next one will be.
inline bool g_BadgeShowsCore = false;

// Why the firmware core cannot run the program, e.g. "uses CIRCLE"; empty when it can. Loads and starts the chosen
// board's core to learn what it has.
std::string ScanProgramForEngine(std::string_view program);

// The same, without loading or starting a core.
std::string PredictProgramEngine(std::string_view program);

// Makes the fact the one that the badge, the menu and the Console's title show.
void AnnounceEngine(const EngineFact& fact);

// Works out which engine the next Run will use, now; it is also done twice a second while the program, the board or
// the options change.
void PredictEngine();

void SetEngine(EngineChoice engine);

// The editor has another program than the last run's. A core's memory still holds that run's, so the panes ask the
// host interpreter, which knows what the new program declares.
void ForgetLastRunsEngine();

// Something outside the windows must be polled while no program goes: the Console is a terminal on a board or a
// core, or a core's firmware is loaded and runs at its prompt.
bool HasIdleWatch();

// Run, Break and the debugger's commands in console mode.
void SendProgramToCore();
void SendCoreBreak();
void ShowCoreNotWiredMessage();

} // namespace host
