// What the editor and the debugger ask of the main window around them. The shell defines these functions.
#pragma once

namespace host {

// Opens or closes the Watch section of the right-hand pane.
void ShowWatchPane(bool shown);
bool IsWatchPaneOpen();

// The Variables section is open and can be seen.
bool IsVariablesPaneVisible();

// The user tries to change a protected text (editor_text.h). True when they agree, and it is no longer protected.
bool ConfirmEditingProtectedText();

} // namespace host
