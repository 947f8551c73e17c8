/*
 * Checks the state of the current run before handing a debugging command to its engine, so that a
 * command that doesn't fit the state is ignored, turned into another or answered in the status
 * line. Step Back moves a position through the engine's history and runs nothing.
 */
#include "host/editor/debugger/run_commands.h"

#include "host/editor/debugger/variables_pane.h"
#include "host/editor/markers.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/frontend.h"

namespace host {

void PauseRun()
{
    if (!CurrentRun().IsActive() || CurrentRun().IsPaused())
        return;
    CurrentEngine().Pause();
}

void ResumeRun()
{
    if (!CurrentRun().IsPaused())
        return;
    CurrentEngine().Resume();
}

void StepRun(StepMode mode)
{
    const int position = CurrentRun().StepBackPosition();
    // While an earlier line is shown, a step only walks forward through the history: from position
    // 3 to 2, and so on to 0, after which the next step really runs. Skip Line is not caught by
    // this.
    if (CurrentRun().IsPaused() && position > 0 && mode != StepMode::NextLine)
        return ShowStepBack(position - 1);
    if (!CurrentRun().IsActive())
        return StartRunPaused();
    if (!CurrentRun().IsPaused())
        return PauseRun();
    CurrentEngine().Step(mode);
}

void BreakOrContinue()
{
    if (!CurrentRun().IsActive())
        return;
    if (CurrentRun().IsPaused())
        return ResumeRun();
    CurrentEngine().Break();
}

void SetTraceMode(bool on)
{
    CurrentRun().SetTrace(on);
    if (!CurrentRun().IsActive() || on)
        return;
    SetStatusText(CurrentEngine().RunningStatus());
    // A paused run keeps its mark, which shows where it stands.
    if (!CurrentRun().IsPaused())
        HighlightLine(0);
}

std::vector<int> GetStepBackHistory()
{
    return CurrentEngine().History();
}

void ShowStepBack(int n)
{
    Engine& engine = CurrentEngine();
    const std::vector<int> history = engine.History();
    if (history.empty())
        return;
    if (n >= static_cast<int>(history.size()))
        return SetStatusText("Step Back: nothing earlier was recorded (it keeps the last 1024 lines run)");

    n = std::max(n, 0);
    // Set before the panes are refreshed, so that they are filled with this position already in
    // force.
    CurrentRun().SetStepBackPosition(n);
    HighlightLine(engine.EditorLine(history[n]));
    ShowRunPaused();
    const std::string stopped = std::to_string(history[0]);
    if (n > 0)
        SetStatusText("Step Back " + std::to_string(n) + ": line " + std::to_string(history[n]) + " ran before line " +
                      stopped + " (where it stopped). Shift+F7 = further back, F7 = forward, F5 = carry on");
    else
        SetStatusText("Back at line " + stopped + ", where it stopped" + engine.CallStack() +
                      " - Step (F7) or Run (F5) carries on from here");
}

void StepBackOne()
{
    if (!CurrentRun().IsPaused())
        return SetStatusText(
            "Step Back works while the program is paused: at a breakpoint, or after Pause (F6) or Step (F7)");
    // ShowStepBack checks the upper end: past the oldest entry it only reports this and the
    // position stays.
    ShowStepBack(CurrentRun().StepBackPosition() + 1);
}

} // namespace host
