// Setting the variables, the loops and the heap aside while something else needs the memory. They go to PSRAM, or
// without that to the file "/.vars" on drive A:, and are only of use until the firmware restarts.
#pragma once

namespace fw {

void SaveContext();

// "Internal error" when no context has been saved since the firmware started.
void RestoreContext(bool keep_file = false);

} // namespace fw
