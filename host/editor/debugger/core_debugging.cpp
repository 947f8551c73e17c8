/*
 * Follows the firmware core as it parks at program lines and turns a park into a pause that the
 * user sees, with the line marked, the panes refreshed and a status text. Two states are kept
 * apart: g_CorePausedLine says that the core is parked, g_DebugPaused that the user has been given
 * control. Between them lies Trace, where the core parks at a line and PollCorePause soon sends it
 * on. Pause, Resume and Step change these flags and then signal the core, and the next poll picks
 * up the result.
 */
#include "host/editor/debugger/core_debugging.h"

#include "host/bridge/core/core_table.h"
#include "host/bridge/run/core_run.h"
#include "host/editor/debugger/break_on.h"
#include "host/editor/debugger/breakpoints.h"
#include "host/editor/debugger/variables_pane.h"
#include "host/editor/debugger/watches.h"
#include "host/editor/markers.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/text/include_map.h"
#include "platform/clock.h"

#include <array>

namespace host {
namespace {

constexpr int kTraceStepMs = 250;
constexpr int kMostCallsShown = 6;
constexpr int kCallStackSize = 64;
constexpr int kHitTextSize = 512;
constexpr std::string_view kHowToGoOn = " - Run (F5) carries on, Step (F7), Step Back (Shift+F7)";

bool g_CorePauseAwaited = false; // a pause or a step was asked for, and the core has not parked since
int64_t g_LastTraceStepTime = 0;

void ClearPauseState()
{
    g_CorePausedLine = 0;
    g_CorePauseRequestTime = 0;
    g_CorePauseAwaited = false;
    g_RunHistory.step_back_position = 0;
}

void ShowCorePause(int line)
{
    g_CorePauseAwaited = false;
    g_CorePauseRequestTime = 0;
    g_RunHistory.step_back_position = 0;
    g_StepMode = StepMode::None;
    g_DebugPaused = true;
    RefreshVariablesPane();
    RefreshWatchValues();

    // The buffer starts as zeros and one byte less than its size is offered, so the text stays
    // terminated. A core without this call counts as having no Break On hit.
    std::array<char, kHitTextSize> hit{};
    const int row = g_CoreApi.qln_dbg_watch_hit ? g_CoreApi.qln_dbg_watch_hit(hit.data(), kHitTextSize - 1) : -1;
    std::string status;
    if (row >= 0) {
        SetHitBreakOnRow(row);
        status = FormatBreakOnHit(hit.data()) + ", stopped before " + FormatLineRef(line);
    } else {
        status = (IsBreakpointLine(line) ? "Breakpoint at " : "Paused at ") + FormatLineRef(line);
    }
    SetStatusText(status + FormatCoreCallStack() + std::string(kHowToGoOn));
    UpdateRunControls();
}

// On every turn of the main loop while a program runs on the core.
void PollCorePause()
{
    if (g_DebugPaused || !g_CoreApi.qln_dbg_paused)
        return;
    const int line = g_CoreApi.qln_dbg_paused();
    if (line == 0)
        return;
    const int64_t now = platform::ElapsedMilliseconds();
    // This park was already dealt with. In Trace it lasts kTraceStepMs and then the core steps on;
    // the line is zeroed first, so that the next park counts as new even at the same line.
    if (g_CorePausedLine != 0) {
        if (g_TraceMode && now - g_LastTraceStepTime >= kTraceStepMs) {
            g_CorePausedLine = 0;
            g_CoreApi.qln_dbg_step();
        }
        return;
    }

    g_CorePausedLine = line;
    HighlightLine(g_CoreRunsOtherProgram ? 0 : EditorLineOfCoreLine(line));
    // Read before ShowCorePause clears both flags. In Trace, a park that nobody asked for and that
    // is on no breakpoint is just shown in passing.
    const bool asked = g_CorePauseAwaited || g_CorePauseRequestTime != 0;
    if (g_TraceMode && !asked && !IsBreakpointLine(line)) {
        g_LastTraceStepTime = now;
        return SetStatusText("Trace: " + FormatLineRef(line));
    }
    ShowCorePause(line);
}

// Every debugged run on the core starts from a clean debugger, just before RUN.
void SyncDebuggerToCore()
{
    g_CoreApi.qln_dbg_reset();
    g_CoreApi.qln_dbg_break_clear();
    if (g_CoreApi.qln_dbg_watch_restart) {
        g_CoreApi.qln_dbg_watch_restart();
        SendBreakOnRowsToCore();
    }
    SendBreakpointsToCore(true);
    // Has to come before g_CorePauseAwaited is set below, since it clears that flag.
    ClearPauseState();
    ForgetShownVariables();

    g_CorePauseAwaited = g_StartPaused;
    // Both cases make the core park at its first line. Only g_StartPaused marks the park as asked
    // for, so under Trace alone the run moves on by itself.
    if (g_StartPaused || g_TraceMode)
        g_CoreApi.qln_dbg_pause();
    g_StartPaused = false;
}

// Also drops a pause requested for a start, which would otherwise stop the next run.
void ForgetCorePause()
{
    ClearPauseState();
    g_StartPaused = false;
}

const CoreStep kSync{CoreMoment::BeforeRun, SyncDebuggerToCore};
const CoreStep kForget{CoreMoment::RunEnding, ForgetCorePause};
const CoreStep kPoll{CorePoll::Pause, PollCorePause};

} // namespace

void PauseCoreRun()
{
    if (GetCoreRunState() != CoreRunState::Running) {
        g_StartPaused = true;
        return SetStatusText("Pausing: it stops on the first line");
    }
    // The core is already parked between two Trace steps, so no request is sent: setting
    // g_DebugPaused is enough to keep PollCorePause from stepping it on.
    if (g_CorePausedLine != 0) {
        g_DebugPaused = true;
        g_RunHistory.step_back_position = 0;
        SetStatusText("Paused at line " + std::to_string(g_CorePausedLine) + FormatCoreCallStack() +
                      std::string(kHowToGoOn));
        return UpdateRunControls();
    }
    g_CorePauseAwaited = true;
    // A repeated request keeps the time of the first one that is still unanswered.
    if (g_CorePauseRequestTime == 0)
        g_CorePauseRequestTime = platform::ElapsedMilliseconds();
    g_CoreApi.qln_dbg_pause();
    SetStatusText("Pausing: it stops before its next line   (if it is waiting in INPUT or a long PAUSE, Esc again = "
                  "Ctrl+C)");
}

void ResumeCoreRun()
{
    g_RunHistory.step_back_position = 0;
    g_DebugPaused = false;
    g_CorePausedLine = 0;
    HighlightLine(0);
    SetHitBreakOnRow(-1);
    // Under Trace the core is released for one step only, so that it parks again at the next line.
    if (g_TraceMode)
        g_CoreApi.qln_dbg_step();
    else
        g_CoreApi.qln_dbg_go();
    UpdateRunControls();
    SetStatusText(kRunningOnCoreStatus);
}

void StepCoreRun(StepMode mode)
{
    if (!g_DebugPaused)
        return PauseCoreRun();
    if (mode == StepMode::NextLine)
        return SetStatusText("Skip Line can't be done on the firmware core: a real Zedu has no way to skip a line");
    g_DebugPaused = false;
    g_CorePausedLine = 0;
    g_RunHistory.step_back_position = 0;
    // Makes the next park count as asked for, so the step ends in a real pause even while Trace is
    // on.
    g_CorePauseAwaited = true;
    if (mode == StepMode::Over)
        g_CoreApi.qln_dbg_step_over();
    else
        g_CoreApi.qln_dbg_step();
    UpdateRunControls();
    SetStatusText("Stepping from line " + std::to_string(g_HighlightedLine));
}

std::string FormatCoreCallStack()
{
    if (!g_CoreRunActive || !g_CoreApi.qln_dbg_calls)
        return {};
    std::array<int, kCallStackSize> calls{};
    const int count = g_CoreApi.qln_dbg_calls(calls.data(), kCallStackSize);
    std::string text;
    // At most six calls are listed: with a count of 8 the text names six lines and ends in " ...".
    // A count of 0 leaves it empty.
    for (int call = 0; call < std::min(count, kMostCallsShown); ++call)
        text += (call == 0 ? ", called from " : ", from ") + FormatLineRef(calls[call]);
    return count > kMostCallsShown ? text + " ..." : text;
}

} // namespace host
