// The Console as a terminal. What the bridge calls is declared in its frontend.h.
#pragma once

namespace host {

// Shows an unfinished line that was held back so as not to redraw for every character.
void ShowOverdueTerminalLine();

} // namespace host
