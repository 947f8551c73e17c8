// Placeholders for the debugger.
#pragma once

#include "host/interpreter/core/run/debugging.h"
#include "host/pending/shell.h"

#include <string>

namespace host {

void ToggleBreakpoint(int line);
void ClearBreakpointMarkers();
inline void ShowHoverValueTip(int /*position*/) {}
inline void PauseRun()
{
    ReportCommandNotBuilt();
}
inline void BreakOrContinue()
{
    ReportCommandNotBuilt();
}
inline void StepRun(StepMode /*mode*/)
{
    ReportCommandNotBuilt();
}
inline void SkipRunLine()
{
    ReportCommandNotBuilt();
}
inline void SetTraceMode(bool on)
{
    g_TraceMode = on;
}
inline void RefreshVariablesSoon() {}
inline void RefreshWatchValues() {}
inline void SaveBreakpointFile() {}
inline void OfferSavedBreakpoints() {}
inline void ResetBreakOnRows() {}
inline bool NoBreakRowOnPin()
{
    return true;
}

} // namespace host
