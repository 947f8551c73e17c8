// The Console's window, its toolbar and its options.
#pragma once

namespace host {

void CreateConsoleWindow();

// Shows it if the last session did.
void RestoreConsoleWindow();

void FitConsoleToFont();

// False when nothing is selected.
bool CopyConsoleSelection();

} // namespace host
