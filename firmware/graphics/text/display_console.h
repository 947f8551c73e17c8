// The display as a console. Both routines do nothing unless OPTION LCDPANEL CONSOLE is on.
#pragma once

namespace fw {

// Prints one byte in the current font and colours: wraps, scrolls and obeys backspace, tab, line feed and return.
void DisplayPutC(char character);

// Call it often while waiting for a key, and it blinks. Erase it before moving the text position.
void ShowCursor(bool show);

} // namespace fw
