// Where text typed in the Console's input box goes: to a terminal, to a waiting INPUT, or to INKEY$.
#pragma once

namespace host {

// Return in the input box while no terminal is open.
void SubmitConsoleInput();

} // namespace host
