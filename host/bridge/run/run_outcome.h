// Ends a run on the core with its error: the status text, the mark in the editor and the dialog.
#pragma once

#include "host/bridge/run/core_output.h"

namespace host {

void EndRunWithCoreError(const CoreError& error);

// The core refused to store the program.
void EndRunWithLoadError(const CoreError& error);

} // namespace host
