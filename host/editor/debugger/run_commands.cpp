#include "host/editor/debugger/run_commands.h"

#include "host/bridge/core/core_table.h"
#include "host/bridge/run/core_run.h"
#include "host/editor/debugger/core_debugging.h"
#include "host/editor/debugger/variables_pane.h"
#include "host/editor/debugger/watches.h"
#include "host/editor/markers.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/run/flow_state.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/text/include_map.h"
#include "platform/clock.h"

#include <array>

namespace host {
namespace {

// A second Esc after this long without an answer to the first breaks into INPUT or a long PAUSE.
constexpr int64_t kUnansweredPauseMs = 300;

std::string CurrentLineNumber()
{
    return std::to_string(CurrentLine().source_line);
}

} // namespace

void PauseRun()
{
    if (!IsRunActive() || g_DebugPaused)
        return;
    if (g_CoreRunActive)
        return PauseCoreRun();
    PauseHostRun();
}

void ResumeRun()
{
    if (!g_DebugPaused)
        return;
    if (g_CoreRunActive)
        return ResumeCoreRun();
    ResumeHostRun();
}

void StepRun(StepMode mode)
{
    const int position = g_RunHistory.step_back_position;
    if (g_DebugPaused && position > 0 && mode != StepMode::NextLine)
        return ShowStepBack(position - 1);
    if (g_CoreRunActive)
        return StepCoreRun(mode);

    if (!IsRunActive()) {
        g_StartPaused = true;
        RunProgram();
        if (g_CoreRunActive)
            return SetStatusText("Starting on the firmware core: it stops on the first line");
        g_StartPaused = false;
        return PauseRun();
    }
    if (!g_DebugPaused)
        return PauseRun();
    if (mode == StepMode::NextLine)
        return SkipHostLine();
    StepHostRun(mode);
}

void BreakOrContinue()
{
    if (!IsRunActive())
        return;
    if (g_CoreRunActive && !g_DebugPaused) {
        const bool unanswered = g_CorePauseRequestTime != 0 &&
                                platform::ElapsedMilliseconds() - g_CorePauseRequestTime > kUnansweredPauseMs;
        return unanswered ? StopCoreRun() : PauseRun();
    }
    if (g_DebugPaused) {
        g_StepMode = StepMode::None;
        return ResumeRun();
    }
    FlushPendingConsoleText();
    PauseRun();
    if (IsInProgram(g_CurrentLineIndex))
        SetStatusText("Break at line " + CurrentLineNumber() +
                      " - Continue (Esc) or Run carries on; Simulate > Stop Program ends it");
}

void SetTraceMode(bool on)
{
    g_TraceMode = on;
    if (g_CoreRunActive && GetCoreRunState() == CoreRunState::Running && !g_DebugPaused) {
        if (on) {
            g_CoreApi.qln_dbg_pause();
        } else if (g_CorePausedLine != 0) {
            g_CorePausedLine = 0;
            g_CoreApi.qln_dbg_go();
        }
    }
    if (on || !IsRunActive())
        return;
    SetStatusText(g_CoreRunActive ? std::string(kRunningOnCoreStatus) : "Running");
    if (!g_DebugPaused)
        HighlightLine(0);
}

std::vector<int> GetStepBackHistory()
{
    if (!g_CoreRunActive)
        return GetHostStepBackHistory();
    std::vector<int> lines(RunHistory::kSize);
    lines.resize(std::max(g_CoreApi.qln_dbg_history(lines.data(), RunHistory::kSize), 0));
    return lines;
}

void ShowStepBack(int n)
{
    const std::vector<int> history = GetStepBackHistory();
    if (history.empty())
        return;
    if (n >= static_cast<int>(history.size()))
        return SetStatusText("Step Back: nothing earlier was recorded (it keeps the last 1024 lines run)");

    n = std::max(n, 0);
    g_RunHistory.step_back_position = n;
    const auto editor_line = [](int line) { return g_CoreRunActive ? EditorLineOfCoreLine(line) : line; };
    HighlightLine(editor_line(history[n]));
    RefreshVariablesPane();
    RefreshWatchValues();
    const std::string stopped = std::to_string(history[0]);
    if (n > 0)
        SetStatusText("Step Back " + std::to_string(n) + ": line " + std::to_string(history[n]) + " ran before line " +
                      stopped + " (where it stopped). Shift+F7 = further back, F7 = forward, F5 = carry on");
    else
        SetStatusText("Back at line " + stopped + ", where it stopped" + FormatCoreCallStack() +
                      " - Step (F7) or Run (F5) carries on from here");
}

void StepBackOne()
{
    if (!g_DebugPaused)
        return SetStatusText(
            "Step Back works while the program is paused: at a breakpoint, or after Pause (F6) or Step (F7)");
    ShowStepBack(g_RunHistory.step_back_position + 1);
}

} // namespace host
