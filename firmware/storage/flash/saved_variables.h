// The flash area in which VAR SAVE keeps variables for VAR RESTORE.
#pragma once

namespace fw {

void ClearSavedVars();

// For the MEMORY report.
struct SavedVarsUsage {
    int variables;
    int bytes;
};
SavedVarsUsage MeasureSavedVars();

} // namespace fw
