// Actions that must not happen inside a statement or an event handler. The main loop performs one at the end of its
// turn; a new request replaces one that is waiting.
#pragma once

#include <string_view>

namespace host {

enum class DeferredAction { None, Run, FocusEditor, Autorun, Rescan };

void QueueDeferredAction(DeferredAction action);

// DeferredAction::Run as RUN and CHAIN ask for it.
void QueueRun(bool keep_variables = false, std::u16string_view command_line = {});

// DeferredAction::Run for the program that a reset starts, which keeps the console as the reset left it.
void QueueAutorunProgram();

bool HasDeferredAction();
void RunDeferredAction();

} // namespace host
