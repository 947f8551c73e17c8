// The Variables section: the program's variables with their type, value, pin, use and scope, from whichever engine
// runs it, kept current without flicker; a double-click changes a host interpreter variable.
#pragma once

#include <string>
#include <vector>

namespace host {

void RefreshVariablesPane();

// The values of a run that has stopped at a line, or of the line that Step Back shows.
void ShowRunPaused();

// The next refresh rebuilds the whole list.
void ForgetShownVariables();

// A run or a typed statement has given the interpreter's variables to the program in the editor again.
void ShowVariablesAgain();

// At the next tick of the 300 ms timer, whether or not the run is followed live.
void RefreshVariablesSoon();

} // namespace host
