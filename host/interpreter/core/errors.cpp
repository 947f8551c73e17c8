/*
 * Keeps the one pending run-time error and decides what becomes of it. SetInterpreterError stores
 * a message and raises a flag in g_StepFlags that callers test as they return. After a statement,
 * ApplyOnErrorMode either moves the error into g_OnErrorState or leaves it pending, and
 * ReportRunError ends the run with one that is left.
 */
#include "host/interpreter/core/errors.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/frontend.h"

#include <algorithm>

namespace host {
namespace {

// KX.ERRNO after any swallowed error.
constexpr int kGeneralErrorNumber = 16;

} // namespace

void SetInterpreterError(std::string_view message)
{
    if (!ErrorPending()) {
        g_InterpError = {std::string(message), g_CurrentLineIndex};
        g_StepFlags.error_pending = true;
    }
}

bool RefuseAllocation()
{
    SetInterpreterError(kNotEnoughMemory);
    return false;
}

void ApplyOnErrorMode()
{
    OnErrorState& state = g_OnErrorState;
    // Swallowing comes before the counting below, so the last statement that ON ERROR SKIP covers
    // still has its error swallowed. While g_QuitFromNestedLoop is set, the error stays pending
    // whatever the mode.
    if (ErrorPending() && state.SwallowsErrors() && !g_QuitFromNestedLoop) {
        state.error_number = kGeneralErrorNumber;
        state.error_message = g_InterpError.message;
        if (IsInProgram(g_CurrentLineIndex))
            state.error_line = g_ProgramLines[g_CurrentLineIndex].source_line;
        ClearInterpreterError();
    }

    // With a skip count of 2, the step after ON ERROR SKIP itself only clears the flag, and the
    // next two steps take the count to 1 and 0. Statements deeper than skip_depth leave it alone;
    // once a FUNCTION returns to a shallower level, skip_depth follows it down.
    if (state.skip_just_set) {
        state.skip_just_set = false;
    } else if (state.skip_count > 0 && state.skip_depth >= g_FunctionDepth) {
        --state.skip_count;
        state.skip_depth = g_FunctionDepth;
    }
    NoteOnErrorCounting();
}

void ReportRunError()
{
    // The error may carry an index outside the program; the current line then stands in for it.
    const int index = IsInProgram(g_InterpError.line_index) ? g_InterpError.line_index : g_CurrentLineIndex;
    const int source_line = ProgramLineAt(index).source_line;
    const std::string statement = common::ToUtf8(ProgramLineAt(index).text);
    const std::string message = g_InterpError.message;
    ClearInterpreterError();

    FlushPendingConsoleText();
    HighlightStatement(index);
    // A library line is none of the editor's.
    EndRun(RunEnd::Error, "Error in " + common::LowerCase(FormatLineLabel(source_line)) + ": " + message,
           std::max(source_line, 0));
    // The levels of the calls stay until the next run: the panes, which hear of its end, show them while the user
    // reads the report.
    ShowLineErrorDialog("Error", source_line, statement, message);
    MarkFailedLine(source_line);
}

std::string FormatLineLabel(int source_line)
{
    return source_line >= 0 ? "Line " + std::to_string(source_line) : "Library line " + std::to_string(-source_line);
}

void ShowLineErrorDialog(std::string_view kind, int source_line, std::string_view line_text, std::string_view message)
{
    const std::string text =
        FormatLineLabel(source_line) + ":\n    " + std::string(common::Trim(line_text)) + "\n\n" + std::string(message);
    ShowErrorDialog("Quillon - " + std::string(kind), text);
}

} // namespace host
