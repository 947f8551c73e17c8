// Placeholders for the debugger.
#pragma once

#include <string>

namespace host {

void ToggleBreakpoint(int line);
void ClearBreakpointMarkers();
inline void ShowHoverValueTip(int /*position*/) {}
inline void SaveBreakpointFile() {}
inline void OfferSavedBreakpoints() {}
inline void ResetBreakOnRows() {}
inline bool NoBreakRowOnPin()
{
    return true;
}

} // namespace host
