// What the prompt and its line editor do to a display that is the console. All do nothing on any other display.
#pragma once

namespace fw {

// Selects the prompt's font and colours, and makes sure that a whole empty row is there for it.
void PrepareDisplayForPrompt();

void ClearDisplayConsole();
void EraseDisplayConsoleFromCursor();

} // namespace fw
