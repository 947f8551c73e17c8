// The marks beside and behind the editor's lines. Here lines count from 1, as the user sees them.
// The run line and the error marks are declared in the interpreter's frontend.h.
#pragma once

#include <vector>

namespace host {

enum CodeMarker {
    kBreakpointMarker = 0,
    kBreakpointLineMarker = 1,
    kRunLineMarker = 2,
    kRunArrowMarker = 3,
    kErrorMarker = 4,
    kPendingEditMarker = 5, // a line changed that the paused run cannot take in yet
};

enum CodeIndicator {
    kErrorIndicator = 8,
    kStatementIndicator = 9,
    kPendingEditIndicator = 10, // the text of a kPendingEditMarker line, where a breakpoint or the arrow hides the mark
};

void DefineCodeMarkers();

// The line that HighlightLine last marked, or 0.
inline int g_HighlightedLine = 0;

bool HasBreakpointMarker(int line);
bool HasErrorMarker(int line);
std::vector<int> GetBreakpointLines();

// These change only the marks; the debugger's ToggleBreakpoint also tells the engines.
void SetBreakpointMarker(int line, bool on);
void RemoveBreakpointMarkers();

// A line edited while the run goes on with the text that it had: marked until the run takes the edit in or ends.
void MarkPendingEdit(int line);
void ClearPendingEditMarks();
bool HasPendingEditMarks();

// An edit of a line that Check or a failed run marked is taken as its fix.
void ClearErrorMarksOf(int first_line, int last_line);

} // namespace host
