/*
 * Toggles a breakpoint marker by inverting its present state, or removes them all.
 */
#include "host/editor/markers.h"
#include "host/pending/debugger.h"

namespace host {

void ToggleBreakpoint(int line)
{
    SetBreakpointMarker(line, !HasBreakpointMarker(line));
}

void ClearBreakpointMarkers()
{
    RemoveBreakpointMarkers();
}

} // namespace host
