#include "host/shell/commands/run_commands.h"

#include "host/bridge/engine/engine.h"
#include "host/bridge/frontend.h"
#include "host/editor/debugger/run_commands.h"
#include "host/interpreter/check/checker.h"
#include "host/interpreter/core/run/debugging.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/engine.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/menus.h"
#include "platform/clock.h"

namespace host {
namespace {

using ui::Command;

constexpr int64_t kEscapeHoldMs = 1000;

struct RunCommand {
    Command command;
    void (*usual)();
    void (*in_console_mode)();
};

void ToggleTrace()
{
    SetTraceMode(!CurrentRun().Traces());
}

void Step()
{
    StepRun(StepMode::NextStatement);
}

constexpr RunCommand kRunCommands[] = {
    {Command::Run, RunProgram, SendProgramToCore},
    {Command::Break, BreakOrContinue, SendCoreBreak},
    {Command::Stop, StopProgram, SendCoreBreak},
    {Command::Pause, PauseRun, ShowCoreNotWiredMessage},
    {Command::Step, Step, ShowCoreNotWiredMessage},
    {Command::StepKey, Step, ShowCoreNotWiredMessage},
    {Command::StepOver, [] { StepRun(StepMode::Over); }, ShowCoreNotWiredMessage},
    {Command::SkipLine, SkipRunLine, ShowCoreNotWiredMessage},
    {Command::Trace, ToggleTrace, ShowCoreNotWiredMessage},
    {Command::StepBack, StepBackOne, ShowCoreNotWiredMessage},
};

void ReportForcedEngine()
{
    SetStatusText(g_ForceHostInterpreter ? "Run on Quillon Interpreter: the next Run uses Quillon's own interpreter "
                                           "(amber), not the firmware core"
                                         : "Run on Quillon Interpreter off: Run uses the firmware core when it can "
                                           "(green)");
}

void BindSettings(ui::Settings& settings)
{
    settings.Group("Main").Bind("Trace", CurrentRun().TraceSetting());
}

void Start()
{
    for (const RunCommand& entry : kRunCommands) {
        ui::OnCommand(entry.command, [&entry] {
            (IsConsoleMode() ? entry.in_console_mode : entry.usual)();
            ui::RefreshTicks();
        });
    }
    ui::OnCommand(Command::CheckProgram, CheckProgramCommand);
    ui::TickWhen(Command::Trace, [] { return CurrentRun().Traces(); });
    ui::OnToggle(Command::ForceHostInterpreter, g_ForceHostInterpreter, ReportForcedEngine);
}

const ui::Feature kFeature({.settings = BindSettings, .start = Start, .ready = ui::RefreshTicks});

} // namespace

void StopProgram()
{
    if (CurrentRun().IsActive())
        CurrentEngine().Stop();
}

bool CheckStopKeys()
{
    static int64_t escape_down_since = 0;
    static bool has_stopped = false; // by the keys that are still down

    const int64_t now = platform::ElapsedMilliseconds();
    const bool ctrl_break = ui::WasKeyPressed(ui::Key::Cancel);
    if (!CurrentRun().IsActive() || !ui::IsKeyDown(ui::Key::Escape)) {
        escape_down_since = 0;
        has_stopped = false;
    } else if (escape_down_since == 0) {
        escape_down_since = now;
    }
    const bool escape_held = escape_down_since != 0 && now - escape_down_since >= kEscapeHoldMs;
    if (!CurrentRun().IsActive() || has_stopped || !(ctrl_break || escape_held))
        return false;
    has_stopped = true;
    StopProgram();
    SetStatusText("Stopped (Esc held down, or Ctrl+Break)");
    return true;
}

} // namespace host
