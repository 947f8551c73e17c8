/*
 * Holds a single waiting request, with the options of a queued run beside it, until
 * RunDeferredAction finds that no statement is executing. The slot is emptied before the action
 * starts.
 */
#include "host/interpreter/core/run/deferred.h"

#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/storage/slots.h"

#include <utility>

namespace host {
namespace {

DeferredAction g_action = DeferredAction::None;
bool g_keep_variables = false;
bool g_keep_console = false;

void StartQueuedRun(bool keep_variables, bool keep_console)
{
    if (IsProgramRunning())
        EndRun(RunEnd::Stopped, "Stopped");
    // The run reads these globals while RunProgram is at work; they are cleared afterwards so that
    // a later run doesn't inherit them.
    g_KeepVariables = keep_variables;
    g_KeepConsole = keep_console;
    RunProgram();
    g_KeepVariables = false;
    g_KeepConsole = false;
}

} // namespace

void QueueDeferredAction(DeferredAction action)
{
    g_action = action;
    // Options of a run request that this one replaces must not linger.
    g_keep_variables = false;
    g_keep_console = false;
}

void QueueRun(bool keep_variables, std::u16string_view command_line)
{
    g_action = DeferredAction::Run;
    g_keep_variables = keep_variables;
    g_keep_console = false;
    g_PendingCommandLine = command_line;
}

void QueueAutorunProgram()
{
    QueueRun();
    // Has to follow QueueRun, which clears the flag.
    g_keep_console = true;
}

bool HasDeferredAction()
{
    return g_action != DeferredAction::None;
}

void RunDeferredAction()
{
    // The request stays queued for a later call.
    if (IsStatementExecuting())
        return;
    const bool keep_variables = std::exchange(g_keep_variables, false);
    const bool keep_console = std::exchange(g_keep_console, false);
    // Emptying the slot first means that a request queued by the action itself survives.
    switch (std::exchange(g_action, DeferredAction::None)) {
    case DeferredAction::Run: return StartQueuedRun(keep_variables, keep_console);
    case DeferredAction::FocusEditor: return FocusCodeEditor();
    case DeferredAction::Autorun: return RunAutorun();
    case DeferredAction::Rescan: return RescanProgram();
    case DeferredAction::None: return;
    }
}

} // namespace host
