// What the prompt and its line editor do to a display that is the console, and to no other.
#pragma once

namespace fw {

// Selects the prompt's font and colours, and makes sure that a whole empty row is there for it.
void PrepareDisplayForPrompt();

// The font of a console for which none was chosen: a narrower one in the 320-pixel video mode.
int DefaultConsoleFont();

// Sends the console's size to the terminal, which is not made smaller than 24 by 80 for a display's sake.
void ResizeTerminal();

void ClearDisplayConsole();
void EraseDisplayConsoleFromCursor();

} // namespace fw
