// Lines of the command box that go to the core's prompt, and the FM statement, which only the core has.
#include "common/text/split.h"
#include "host/bridge/core/core_console.h"
#include "host/bridge/core/core_library.h"
#include "host/bridge/engine/engine.h"
#include "host/bridge/frontend.h"
#include "host/bridge/link/monitor.h"
#include "host/bridge/run/core_run.h"
#include "host/bridge/setup/option_memo.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/text/source_line.h"

namespace host {
namespace {

// These need the host's windows, or change options that the host keeps for both engines.
constexpr std::string_view kHostCommands = "OPTION EDIT AUTOSAVE FM XMODEM YMODEM ZMODEM UPDATE CPU";

// Tells whether the core's program is sure to be the same after the command. RUN counts only
// without arguments, and FLASH and LIBRARY only with LIST; any word not named here is taken to
// change the program.
bool LeavesProgramAlone(std::string_view command, std::string_view arguments)
{
    return source::IsOneOf(command, "LIST FILES PRINT MEMORY PAUSE CHDIR DRIVE") ||
           (source::IsOneOf(command, "RUN") && arguments.empty()) ||
           (source::IsOneOf(command, "FLASH LIBRARY") && source::StartsWithWord(arguments, "LIST"));
}

} // namespace

// False leaves the line to the caller, with nothing sent; true means that the core has been given
// it.
bool HandleCorePromptCommand(std::string_view line)
{
    if (!g_BadgeShowsCore || CurrentRun().IsActive() || IsMonitorOpen() || !IsChosenCoreRunning() ||
        !g_CoreConsole.IsAtPrompt())
        return false;

    line = common::Trim(line);
    std::string_view arguments = line;
    // "?" is short for PRINT. The arguments then still hold the whole line, which does no harm, as
    // PRINT is judged by its name alone.
    const std::string_view command = line.starts_with('?') ? "PRINT" : source::TakeName(arguments);
    if (source::IsOneOf(command, kHostCommands))
        return false;

    // Done before the command starts, so that a later run does not count on a program that the
    // command may have replaced.
    if (!LeavesProgramAlone(command, arguments))
        ForgetProgramInCore();
    // EngineHoldsLibrary reads this setting: any text means that there is a library, empty that
    // there is none.
    if (source::IsOneOf(command, "LIBRARY") && source::StartsWithWord(arguments, "SAVE"))
        StoreBoardSetting("LIB", "1");
    if (source::IsOneOf(command, "LIBRARY") && source::StartsWithWord(arguments, "DELETE"))
        StoreBoardSetting("LIB", "");
    StartCorePromptCommand(line);
    return true;
}

bool EngineHoldsLibrary()
{
    return (IsConsoleMode() || g_BadgeShowsCore) && !LookupBoardSetting("LIB").empty();
}

bool OpenCoreFileManager(std::string& error)
{
    AnnounceEngine({.on_core = true, .why = "FM, the file manager"});
    if (StartCoreRunWith(GetEditorText(), "FM"))
        return true;
    // The error is copied before the announcement of the core is replaced by a fresh prediction.
    error = g_CoreError;
    PredictEngine();
    return false;
}

} // namespace host
