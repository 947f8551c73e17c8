// Where READ takes its next item from.
#pragma once

#include "firmware/system/statement_calls.h"

namespace fw {

// RewindData, which loading a program calls too, is declared in firmware/system/statement_calls.h.

// Empties the stack of READ SAVE.
void ForgetSavedDataPositions();

} // namespace fw
