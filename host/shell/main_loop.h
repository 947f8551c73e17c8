// The host's only scheduler: each turn handles at most one event and then serves whatever runs.
#pragma once

#include "host/toolkit/events.h"

namespace host {

void StartMainTimers();

// False once the user has quit. The turn waits no longer for an event than what is running allows.
bool RunMainLoopTurn();

// The same with an event that the caller has waited for, which may be none.
bool RunMainLoopTurn(const ui::Event& event);

// How long the next turn may wait, or ui::kWaitForever.
int ChooseEventWait();

// True when the program must quit.
bool DispatchMainEvent(const ui::Event& event);

void RequestQuit();

} // namespace host
