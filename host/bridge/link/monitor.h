// The Console as a terminal on a board link. StopConsoleMonitor is declared in the interpreter's frontend.h.
#pragma once

#include "host/bridge/link/board_link.h"

namespace host {

// The remembered serial port, which Check and Deploy shares; the settings key DeployPort.
inline std::string g_DeployPortName;

// The link that the Console shows, or null.
BoardLink* MonitoredLink();

inline bool IsMonitorOpen()
{
    return MonitoredLink() != nullptr;
}

bool IsMonitoringCore();

// The last few thousand characters that the monitor showed since it was last forgotten, escape sequences and all.
const std::string& RecentMonitorText();
void ForgetRecentMonitorText();

// Takes the place of any monitor that is open.
void OpenBoardMonitor(std::unique_ptr<BoardLink> link);

// The Console's "Monitor real-world device": a terminal on the port named, else on g_DeployPortName, else on one that
// the user is asked for. False, with the box unticked, when a dialog has said why not.
bool OpenBoardMonitorOnPort(std::string_view name);

// Makes the Console a terminal on the chosen board's core. False after a dialog has said why not.
bool OpenCoreConsole();

} // namespace host
