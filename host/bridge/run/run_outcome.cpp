#include "host/bridge/run/run_outcome.h"

#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/bridge/frontend.h"
#include "host/bridge/run/core_run.h"
#include "host/devices/models/core_link.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/text/include_map.h"

namespace host {
namespace {

// The longest line that the core takes in, in bytes.
constexpr size_t kLongestCoreLine = 255;

// `editor_line` is 0 for an error that no line of the editor caused; `note` then tells the dialog's reader where to
// look.
void Report(const CoreError& error, const std::string& status_lead, int editor_line, const std::string& note = "")
{
    HighlightLine(editor_line);
    // The core keeps the variables of the failed run: the panes, which hear of its end, show them while the user reads
    // the report.
    EndRun(RunEnd::Error, status_lead + ": " + error.message + "   (firmware core)", editor_line);
    const std::string message = error.message + (note.empty() ? "" : " (" + note + ")");
    if (editor_line != 0) {
        ShowLineErrorDialog("Error", editor_line, error.line_text, message);
        return MarkFailedLine(editor_line);
    }
    const std::string_view line_text = common::Trim(error.line_text);
    ShowErrorDialog("Quillon - Error",
                    line_text.empty() ? message : "    " + std::string(line_text) + "\n\n" + message);
}

// The core refuses a program that holds a line too long for it without saying which; it is the first such line of
// the program that was sent. 0 for none, or for an error of another kind.
int FindRefusedLine(const CoreError& error)
{
    if (error.message != "Line is too long" || g_CoreRunUsesIncludes)
        return 0;
    const std::vector<std::string> lines = common::SplitLines(g_CoreRunProgram);
    for (size_t index = 0; index < lines.size(); ++index) {
        if (lines[index].size() > kLongestCoreLine)
            return static_cast<int>(index) + 1;
    }
    return 0;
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

    const int editor_line = g_CoreRunsOtherProgram ? 0 : EditorLineOfCoreLine(error.line, g_CoreRunUsesIncludes);
    if (editor_line != 0)
        return Report(error, "Error in " + FormatLineLabel(editor_line), editor_line);
    const std::string place = g_CoreRunsOtherProgram ? "line " + std::to_string(error.line) + " of the other program"
                                                     : FormatLineRef(error.line, g_CoreRunUsesIncludes);
    Report(error, "Error in " + place, 0, place);
}

void EndRunWithLoadError(const CoreError& error)
{
    g_CoreRunsOtherProgram = false;
    if (error.line != 0)
        return EndRunWithCoreError(error);
    if (const int line = FindRefusedLine(error); line != 0) {
        const std::string text = common::SplitLines(g_CoreRunProgram)[line - 1];
        return EndRunWithCoreError({.message = error.message + ": the core takes " + std::to_string(kLongestCoreLine) +
                                               " characters a line, this one has " + std::to_string(text.size()),
                                    .line = line,
                                    .line_text = text});
    }
    Report(error, "Error while the program was sent to the core", 0, "while the program was sent to the core");
}

} // namespace host
