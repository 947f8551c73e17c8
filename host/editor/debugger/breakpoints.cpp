/*
 * Manages the editor's breakpoint markers and turns them into the lines at which a run stops. A
 * marker on a routine header stands for the first code line below it; g_RoutineBreakpoints holds
 * these pairs and has to be rebuilt when markers change. An expanded program has line numbers of
 * its own, which GetEngineBreakpoints collects in g_ExpandedBreakpoints from the markers and the
 * included files' saved rows. IsBreakpointLine asks the set that fits the program being run.
 */
#include "host/editor/debugger/breakpoints.h"

#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/editor/debugger/breakpoint_file.h"
#include "host/editor/editor_text.h"
#include "host/editor/markers.h"
#include "host/interpreter/core/run/debugging.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/text/include_map.h"

#include <map>
#include <set>

namespace host {
namespace {

// The first code line of each routine whose header has a breakpoint, and that header.
std::map<int, int> g_RoutineBreakpoints;

// Of the expanded program that runs on the core, when it came from #INCLUDE files.
std::set<int> g_ExpandedBreakpoints;

// Upper case, tabs as blanks, trimmed, and with single blanks between words. Lines count from 1.
std::string GetEditorLineUpper(int line)
{
    return common::UpperCase(common::Join(common::SplitWords(GetEditorLine(line - 1)), " "));
}

// Expects text from GetEditorLineUpper. The blank after REM matters: a line that starts with a
// name such as REMAINING is code.
bool IsCommentText(std::string_view text)
{
    return text.empty() || text.starts_with('\'') || text == "REM" || text.starts_with("REM ");
}

} // namespace

bool IsRoutineHeader(int line)
{
    const std::string upper = GetEditorLineUpper(line);
    std::string_view text = upper;
    if (text.starts_with("STATIC "))
        text.remove_prefix(7);
    return text.starts_with("SUB ") || text.starts_with("FUNCTION ");
}

int BreakTargetLine(int line)
{
    if (!IsRoutineHeader(line))
        return line;
    for (int next = line + 1; next <= GetEditorLineCount(); ++next) {
        if (!IsCommentText(GetEditorLineUpper(next)))
            return next;
    }
    return line;
}

// A SUB or FUNCTION header passes, since BreakTargetLine can move its stop into the routine.
bool CanHoldBreakpoint(int line)
{
    const std::string text = GetEditorLineUpper(line);
    return !IsCommentText(text) && !text.starts_with("CSUB ") && !text.starts_with("END SUB") &&
           !text.starts_with("END FUNCTION");
}

void RebuildRoutineBreakpointMap()
{
    const std::vector<int> lines = GetBreakpointLines();
    g_AnyBreakpoint = !lines.empty();
    g_RoutineBreakpoints.clear();
    for (const int line : lines) {
        if (IsRoutineHeader(line))
            g_RoutineBreakpoints.emplace(BreakTargetLine(line), line);
    }
}

bool HasBreakpointAt(int line)
{
    // A marked header answers for two lines: its own and the first code line of its routine.
    return HasBreakpointMarker(line) || g_RoutineBreakpoints.contains(line);
}

bool IsBreakpointLine(int core_line, bool expanded)
{
    return expanded ? g_ExpandedBreakpoints.contains(core_line) : HasBreakpointAt(core_line);
}

void NoteExpandedBreakpoint(int core_line)
{
    g_ExpandedBreakpoints.insert(core_line);
}

std::vector<int> GetEngineBreakpoints(bool report, bool expanded)
{
    RebuildRoutineBreakpointMap();
    // Has to come before the collecting, because NoteExpandedBreakpoint only adds, both here and
    // in LoadBreakpointsForFile.
    g_ExpandedBreakpoints.clear();
    std::vector<int> lines;
    if (!expanded) {
        for (const int line : GetBreakpointLines())
            lines.push_back(BreakTargetLine(line));
        return lines;
    }
    for (const int line : GetBreakpointLines()) {
        // The header is resolved in the editor's lines first, and only then is the result
        // translated to a line of the expanded program.
        if (const int core_line = FindExpandedLine("", BreakTargetLine(line)); core_line > 0)
            NoteExpandedBreakpoint(core_line);
    }
    for (const auto& [name, file] : g_IncludeLineMap.files) {
        const int count = LoadBreakpointsForFile(name);
        if (count > 0 && report)
            ConsolePrint("[Quillon] #INCLUDE: " + std::to_string(count) + " breakpoint(s) in " + name +
                         " (saved in its .bp file)");
    }
    // The set gives the lines in rising order and without doubles, even if a header and its first
    // code line are both marked.
    return {g_ExpandedBreakpoints.begin(), g_ExpandedBreakpoints.end()};
}

void ToggleBreakpoint(int line)
{
    if (line < 1 || line > GetEditorLineCount())
        return;
    const std::string number = std::to_string(line);
    const bool had = HasBreakpointMarker(line);
    // Only setting is checked. A marker can still be removed from a line that was edited into a
    // comment.
    if (!had && !CanHoldBreakpoint(line))
        return SetStatusText("No breakpoint on line " + number +
                             ": it is blank, a comment, CSUB or END SUB / FUNCTION");

    SetBreakpointMarker(line, !had);
    if (had)
        SetStatusText("Breakpoint removed from line " + number);
    else
        SetStatusText("Breakpoint set on line " + number +
                      (IsRoutineHeader(line) ? ": it stops each time the routine is called" : ""));
    // Rebuilt before the engine is told, so that HasBreakpointAt already answers for the new
    // state.
    RebuildRoutineBreakpointMap();
    CurrentEngine().OnBreakpointsChanged();
}

void ClearBreakpointMarkers()
{
    RemoveBreakpointMarkers();
    RebuildRoutineBreakpointMap();
    // Emptied before the engine is told, so that IsBreakpointLine finds nothing in either set by
    // then.
    g_ExpandedBreakpoints.clear();
    CurrentEngine().OnBreakpointsChanged();
}

} // namespace host
