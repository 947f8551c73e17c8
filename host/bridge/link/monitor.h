// The Console as a terminal on a board link. StopConsoleMonitor is declared in the interpreter's frontend.h.
#pragma once

#include "host/bridge/link/board_link.h"

namespace host {

// The link that the Console shows, or null.
BoardLink* MonitoredLink();

inline bool IsMonitorOpen()
{
    return MonitoredLink() != nullptr;
}

bool IsMonitoringCore();

// Takes the place of any monitor that is open.
void OpenBoardMonitor(std::unique_ptr<BoardLink> link);

// Makes the Console a terminal on the chosen board's core. False after a dialog has said why not.
bool OpenCoreConsole();

} // namespace host
