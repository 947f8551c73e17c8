// Where text typed in the Console's input box goes: to a terminal, to a waiting INPUT, or to INKEY$.
#pragma once

#include <string_view>

namespace host {

// Return in the input box while no terminal is open.
void SubmitConsoleInput();

// Keys for a program on the host interpreter, with their scan codes if it has an ON PS2 routine.
void QueueConsoleKeys(std::u16string_view keys);

} // namespace host
