/*
 * Decides between statements whether a run should stop, and carries out pausing, resuming,
 * stepping and skipping. The checks before and after a statement call PauseHostRun, which sets
 * g_DebugPaused and notes how much of a PAUSE is left; ResumeHostRun undoes both. A step is a
 * resume with a target: the starting line and scope level are stored, and later checks compare the
 * current position with them. Status texts are set after the pause or resume, because those set a
 * general text of their own.
 */
#include "host/interpreter/core/run/debugging.h"

#include "host/interpreter/core/run/breakpoints.h"
#include "host/interpreter/core/run/execution.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/run/run_path.h"
#include "host/interpreter/frontend.h"
#include "platform/clock.h"

namespace host {
namespace {

constexpr int kPausedWaitMs = 50;
constexpr std::string_view kHowToGoOn = " - Run to continue, or step";

int g_step_start_line = 0;
int g_step_start_level = 0;

// Of the PAUSE that was being served when the debugger took hold.
int64_t g_sleep_left_ms = 0;

std::string CurrentLineNumber()
{
    return std::to_string(CurrentLine().source_line);
}

// A line stops the run once, at its first statement.
bool IsAtBreakpoint()
{
    // Without the skip index, a resumed run would stop again at the line it stands on. A pending
    // rest runs in place of a record already entered, so it doesn't count as a new arrival.
    return g_AnyBreakpoint && g_CurrentLineIndex != g_ResumeSkipIndex &&
           g_CurrentLineIndex != g_Flow.pending_rest.index && CurrentLine().starts_line &&
           HasBreakpointAt(CurrentLine().source_line);
}

bool IsStepTargetReached()
{
    // Until a statement has run, the position is still the starting point, and a NextStatement
    // step would stop without having moved.
    if (!g_StepHasRun)
        return false;
    const bool on_other_line = CurrentLine().source_line != g_step_start_line;
    switch (g_StepMode) {
    case StepMode::NextStatement: return true;
    case StepMode::NextLine: return on_other_line;
    case StepMode::Over: return on_other_line && g_ScopeLevel <= g_step_start_level;
    case StepMode::None: break;
    }
    return false;
}

// True when the paused run stands at a statement; otherwise it has been refused or ended.
bool PrepareStep()
{
    if (!g_DebugPaused || !PrepareRun())
        return false;
    if (!IsInProgram(g_CurrentLineIndex))
        EndRun(RunEnd::Finished, "Program finished");
    return IsRunActive();
}

} // namespace

// A breakpoint outranks a step target, and either outranks tracing, which only highlights. The
// result is also true when the run was already paused.
bool PausesBeforeStatement()
{
    if (IsAtBreakpoint()) {
        PauseHostRun();
        SetStatusText("Breakpoint at line " + CurrentLineNumber() + std::string(kHowToGoOn));
    } else if (IsStepTargetReached()) {
        PauseHostRun();
    } else if (g_TraceMode) {
        HighlightStatement(g_CurrentLineIndex);
        SetStatusText("Trace: line " + CurrentLineNumber());
    }
    return g_DebugPaused;
}

bool PausesAfterStatement(int executed_index)
{
    std::string message;
    const int row = g_BreakOnActive ? EvaluateBreakOnRows(message) : -1;
    if (row < 0)
        return g_DebugPaused;

    PauseHostRun();
    SetHitBreakOnRow(row);
    if (IsInProgram(executed_index)) {
        // PauseHostRun highlights the current position; this moves the mark to the statement that
        // made the condition true.
        HighlightStatement(executed_index);
        message += " at line " + std::to_string(g_ProgramLines[executed_index].source_line);
    }
    SetStatusText(message + std::string(kHowToGoOn));
    return true;
}

bool PauseInsideFunctionIfDue(std::string_view function)
{
    if (g_AtCommandPrompt)
        return true;

    const bool at_breakpoint = IsAtBreakpoint();
    if (at_breakpoint || IsStepTargetReached()) {
        PauseHostRun();
        const std::string name(function);
        SetStatusText((at_breakpoint ? "Breakpoint at line " + CurrentLineNumber() + " inside FUNCTION " + name
                                     : "Inside FUNCTION " + name + " at line " + CurrentLineNumber()) +
                      " - Step, or Run to continue");
    }
    if (g_DebugPaused)
        RefreshProgramViews();
    // The FUNCTION is in the middle of an expression, so the pause can't return to the main loop.
    // Events handled inside the wait let the user resume; false means that the run was stopped
    // meanwhile.
    while (g_DebugPaused) {
        if (!WaitInsideStatement(kPausedWaitMs))
            return false;
    }
    return true;
}

std::vector<int> GetHostStepBackHistory()
{
    if (!IsInProgram(g_CurrentLineIndex))
        return {};
    WriteOutRunPath();
    std::vector<int> lines{CurrentLine().source_line};
    const uint64_t known = std::min<uint64_t>(g_RunHistory.count, RunHistory::kSize);
    for (uint64_t back = 1; back <= known && lines.size() < RunHistory::kSize; ++back) {
        // The ring is read backwards: with count at 1030, the newest entry is 1029 % 1024, slot 5.
        const int line = g_RunHistory.lines[(g_RunHistory.count - back) % RunHistory::kSize];
        // The newest entry may be the line where the run stands, which is already in front. Older
        // repeats are kept, since they are real passes through the line.
        if (back > 1 || line != lines.front())
            lines.push_back(line);
    }
    return lines;
}

void PauseHostRun()
{
    if (!IsRunActive() || g_DebugPaused)
        return;
    g_DebugPaused = true;
    g_StepMode = StepMode::None;
    // With the wake time at 5000 and the clock at 3200, 1800 ms are kept, and ResumeHostRun sleeps
    // that long from its own moment.
    g_sleep_left_ms = std::max<int64_t>(g_PauseWake - platform::ElapsedMilliseconds(), 0);

    if (IsInProgram(g_CurrentLineIndex)) {
        HighlightStatement(g_CurrentLineIndex);
        SetStatusText("Paused at line " + CurrentLineNumber() + " - press Run to continue");
    } else {
        SetStatusText("Paused - press Run to continue");
    }
    NoteRunChanged();
}

void ResumeHostRun()
{
    if (!g_DebugPaused)
        return;
    g_RunHistory.step_back_position = 0;
    if (!PrepareRun())
        return;

    g_DebugPaused = false;
    g_ResumeSkipIndex = g_CurrentLineIndex;
    if (g_RunState == RunState::Sleeping)
        SleepRun(g_sleep_left_ms);
    HighlightLine(0);
    SetHitBreakOnRow(-1);
    NoteRunChanged();
    SetStatusText("Running");
}

void StepHostRun(StepMode mode)
{
    if (!PrepareStep())
        return;
    g_step_start_line = CurrentLine().source_line;
    g_step_start_level = g_ScopeLevel;
    g_StepHasRun = false;
    ResumeHostRun();
    // Set after resuming, so that the target and its starting point are in place before the next
    // statement is checked.
    g_StepMode = mode;
    SetStatusText("Stepping from line " + CurrentLineNumber());
}

void SkipHostLine()
{
    if (!PrepareStep())
        return;
    const int line = CurrentLine().source_line;
    const std::string skipped = "Skipped line " + std::to_string(line);
    while (IsInProgram(g_CurrentLineIndex) && CurrentLine().source_line == line)
        ++g_CurrentLineIndex;
    g_Flow.pending_rest = {};
    if (!IsInProgram(g_CurrentLineIndex))
        return EndRun(RunEnd::Finished, skipped + " - end of program");

    // The PAUSE belonged to the skipped line, so what is left of it must not be served on
    // resuming.
    if (g_RunState == RunState::Sleeping)
        g_RunState = RunState::Running;
    HighlightStatement(g_CurrentLineIndex);
    SetStatusText(skipped + ", now at line " + CurrentLineNumber());
}

} // namespace host
