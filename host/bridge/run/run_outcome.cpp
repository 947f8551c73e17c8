#include "host/bridge/run/run_outcome.h"

#include "host/bridge/frontend.h"
#include "host/bridge/run/core_run.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/text/include_map.h"

namespace host {
namespace {

// `editor_line` is 0 for an error that no line of the editor caused; `note` then tells the dialog's reader where to
// look.
void Report(const CoreError& error, const std::string& status_lead, int editor_line, const std::string& note = "")
{
    HighlightLine(editor_line);
    EndRun(status_lead + ": " + error.message + "   (firmware core)");
    ShowLineErrorDialog("Error", editor_line, error.line_text, error.message + (note.empty() ? "" : " (" + note + ")"));
}

} // namespace

void EndRunWithCoreError(const CoreError& error)
{
    if (error.line == 0 && g_CoreRunUsesIncludes)
        return Report(error, "Error while LDS2 RUN loaded the program and its #INCLUDE files", 0,
                      "while loading the program and its #INCLUDE files: is each .inc file in Drive A or beside the "
                      "program?");
    if (error.line == 0)
        return Report(error, "Error", 0);

    const int editor_line = g_CoreRunsOtherProgram ? 0 : EditorLineOfCoreLine(error.line);
    if (editor_line != 0)
        return Report(error, "Error in " + FormatLineLabel(editor_line), editor_line);
    const std::string place = g_CoreRunsOtherProgram ? "line " + std::to_string(error.line) + " of the other program"
                                                     : FormatLineRef(error.line);
    Report(error, "Error in " + place, 0, place);
}

void EndRunWithLoadError(const CoreError& error)
{
    g_CoreRunsOtherProgram = false;
    if (error.line != 0)
        EndRunWithCoreError(error);
    else
        Report(error, "Error while the program was sent to the core", 0, "while the program was sent to the core");
}

} // namespace host
