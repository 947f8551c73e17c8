// Starting and ending a program.
#pragma once

#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/text.h"
#include "firmware/system/statement_calls.h"

#pragma GCC visibility push(hidden)

namespace fw {

// KX.CMDLINE$ (cmdlinebuff), RestartProgram, do_run and RestartConfiguredMouse, which the services and the storage
// call too, are declared in firmware/system/statement_calls.h.

} // namespace fw

#pragma GCC visibility pop
