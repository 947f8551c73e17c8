// The debugger's back end: breakpoints, stepping and the history of the lines that ran. The host drives it through
// the qln_dbg_ exports; this is what the firmware sees of it.
//
// The files of this folder build their texts in std::string. That is safe because nothing that they call raises a
// BASIC error, and the one wait, which a reboot leaves by a long jump, has no such object beneath it.
#pragma once

#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/text.h"

#include <atomic>

#pragma GCC visibility push(hidden)

namespace fw {

// The firmware is parked or waits at its prompt, so the host's thread may read its variables.
bool IsFirmwareAtRest();

// The lines recorded since qln_dbg_reset.
int64_t RecordedLineCount();

} // namespace fw

#pragma GCC visibility pop
