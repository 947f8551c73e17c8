// The OPTIONs of the simulated board: its display and console, AUTORUN, system buses, PSRAM, GUI controls and the
// network services. They last across runs, as options do on the board. Some change the board and are refused
// inside a program.
#pragma once

namespace host {

// Runs the board form that the scan position (after OPTION) names. False when it names none.
bool TryBoardOption();

// NOCONSOLE or CONSOLE at the scan position: true, with `on` set, when one of them was read.
bool ScanLcdConsoleWord(bool& on);

// The ", pin" arguments after OPTION LCDPANEL's name and orientation: up to four, of which the fourth lights the
// panel. kNoPin when it is not given.
int ParseLcdPanelPins();

} // namespace host
