// Placeholders for the debugger's breakpoint file.
#pragma once

namespace host {

inline void SaveBreakpointFile() {}
inline void OfferSavedBreakpoints() {}

} // namespace host
