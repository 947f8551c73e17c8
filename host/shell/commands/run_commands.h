// The Simulate menu's commands, sent to whichever engine they are for.
#pragma once

namespace host {

// Simulate > Stop Program.
void StopProgram();

} // namespace host
