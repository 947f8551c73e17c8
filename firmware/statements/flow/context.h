// Setting the variables, the loops and the heap aside while something else needs the memory. They go to PSRAM, or
// without that to the file "/.vars" on drive A:, and are only of use until the firmware restarts. SaveContext and
// RestoreContext, which the editor and the program files call too, are declared in firmware/system/statement_calls.h.
#pragma once

#include "firmware/system/statement_calls.h"
