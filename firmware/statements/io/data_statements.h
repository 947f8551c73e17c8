// Where READ takes its next item from.
#pragma once

namespace fw {

// Back to the first DATA of the program.
void RewindData();

// Empties the stack of READ SAVE.
void ForgetSavedDataPositions();

} // namespace fw
