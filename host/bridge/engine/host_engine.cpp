/*
 * Adapts the interpreter's global run state to the Engine interface, so that the bridge can drive
 * a host run without touching those globals itself. HostEngine has no fields: its answers are
 * worked out at the call from g_RunState, g_DebugPaused, the scope table and the like, so one
 * shared instance is enough. Start hands the program over, Serve then moves it on by a slice at
 * each call, and EventWaitMs tells how long the caller may sleep in between. Phase sums up the
 * same globals, and Run chooses between the engines by it.
 */
#include "host/bridge/engine/host_engine.h"

#include "common/text/ascii.h"
#include "host/bridge/engine/host_debugger.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/run/flow_state.h"
#include "host/interpreter/core/run/live_edit.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/variables/scopes.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/hardware/devices/host_device_link.h"
#include "platform/clock.h"

#include <algorithm>

namespace host {
namespace {

class HostEngine final : public Engine {
public:
    bool Start(const std::string& program) override
    {
        // Trace is copied before the run starts, so that the first statement already finds the
        // right value.
        g_TraceMode = CurrentRun().Traces();
        StartHostRun(program, EngineStartText(GetEngineFact()));
        return true;
    }

    void Pause() override { PauseHostRun(); }
    void Resume() override
    {
        // Cleared before the run goes on, so that a step asked for earlier does not carry over
        // into a plain resume.
        g_StepMode = StepMode::None;
        ResumeHostRun();
    }

    void Step(StepMode mode) override
    {
        if (mode == StepMode::NextLine)
            SkipHostLine();
        else
            StepHostRun(mode);
    }

    void Break() override
    {
        // Output still held back is shown first, so that the Console stands where the program
        // stopped.
        FlushPendingConsoleText();
        PauseHostRun();
        // The index can lie outside the program, so it is checked before CurrentLine is read for
        // the message.
        if (IsInProgram(g_CurrentLineIndex))
            SetStatusText("Break at line " + std::to_string(CurrentLine().source_line) +
                          " - Continue (Esc) or Run carries on; Simulate > Stop Program ends it");
    }

    void Stop() override { EndRunIfActive("Stopped"); }
    // The interpreter looks at Trace before each statement.
    void FollowTrace() override { g_TraceMode = CurrentRun().Traces(); }
    std::string_view RunningStatus() const override { return "Running"; }
    // A paused run takes in the editor's edits when it goes on.
    std::string_view WhyTextIsFixed() const override
    {
        // An empty answer means that the text may be edited: no run is active, or the run is
        // paused.
        return IsRunActive() && !g_DebugPaused ? "Pause or stop the program first" : "";
    }

    bool RunsLinesAsTheyWere() const override { return IsStatementExecuting(); }
    bool HasEditsToTakeIn(std::string_view text) const override { return g_PreparedText != text; }

    void Serve() override
    {
        // A paused run gets no slice, but the Console's pending line is still brought up to date.
        if (IsRunActive() && !g_DebugPaused)
            RunInterpreterSlice();
        UpdateConsolePendingLine();
    }

    int EventWaitMs(int longest_ms) const override
    {
        // Only an event can end a wait for input, so the caller may sleep the full time. A
        // sleeping run is due at g_PauseWake: 40 ms ahead with a longest_ms of 15 gives 15, and a
        // moment already past gives 0. Otherwise 0 lets the next slice follow at once.
        if (g_RunState == RunState::WaitingForInput)
            return longest_ms;
        if (g_RunState == RunState::Sleeping)
            return int(std::clamp<int64_t>(g_PauseWake - platform::ElapsedMilliseconds(), 0, longest_ms));
        return 0;
    }

    bool TypeAtTerminal(std::string_view) override { return false; }
    bool TakeBoardKey(int) override { return false; }
    bool HasBoardKeyboard() const override { return false; }
    void TypeKeys(std::u16string_view keys) override { QueueTypedKeys(keys); }
    void TypeKeyLine(std::u16string_view line) override
    {
        g_KeyBuffer += line;
        g_KeyBuffer += u'\r';
    }

    std::vector<int> History() override { return GetHostStepBackHistory(); }
    int StepBackPosition() const override { return g_RunHistory.step_back_position; }
    void SetStepBackPosition(int position) override { g_RunHistory.step_back_position = position; }
    int EditorLine(int line) const override { return line; }
    std::string CallStack() override { return {}; }
    std::optional<std::vector<EngineVariable>> Variables() override { return ReadHostVariables(); }
    Variable* EditableVariable(const std::string& name, const std::string& scope) override
    {
        // Level 0 holds the globals; the levels from 1 up belong to the routines entered.
        if (scope == "global")
            return FindVariableInScope(0, name);
        // The search goes from the innermost level outwards. When a routine has called itself and
        // stands at levels 1 and 2, the variable of level 2, the newest call, is the one found.
        for (int level = g_ScopeLevel; level >= 1; --level) {
            if (common::EqualsIgnoringCase(g_ScopeTable[level].RoutineName(), scope))
                return FindVariableInScope(level, name);
        }
        // No entered level belongs to a routine of that name.
        return nullptr;
    }

    std::string Watch(std::string_view expression, std::string& type) override
    {
        return EvaluateHostWatch(expression, type);
    }

    std::optional<std::string> HoverValue(std::string_view expression) override
    {
        return EvaluateHostHover(expression);
    }

    // The interpreter reads the breakpoints and the Break On rows before each statement.
    void OnBreakpointsChanged() override {}
    void OnBreakOnRowsChanged() override {}

    std::vector<std::string> WatchableNames() override
    {
        std::vector<std::string> names;
        // Names come level by level from the globals inwards, so a key used at two levels is
        // listed twice.
        for (int level = 0; level <= g_ScopeLevel; ++level) {
            for (const Variable* variable : g_ScopeTable[level].variables) {
                if (!variable->IsStructure() && !variable->value.is_const)
                    names.push_back(variable->Key());
            }
        }
        return names;
    }

    std::string BreakOnValue(std::string_view name) override { return HostBreakOnValue(name); }
    std::optional<std::string> LastUsedIndex(std::string_view name) override { return HostLastUsedIndex(name); }
    bool CanWatchPin(int) const override { return true; }

    RunPhase Phase() const override
    {
        // The order matters: a run that is paused while it waits for input counts as Paused here,
        // although WaitsForInput still says true.
        if (!IsRunActive())
            return RunPhase::Ended;
        if (g_DebugPaused)
            return RunPhase::Paused;
        return WaitsForInput() ? RunPhase::WaitingForInput : RunPhase::Running;
    }

    DeviceLink& Devices() override { return GetHostDeviceLink(); }

    bool WaitsForInput() const override { return g_RunState == RunState::WaitingForInput; }
};

} // namespace

Engine& GetHostEngine()
{
    // Run compares engines by address, so there must be just this one instance.
    static HostEngine engine;
    return engine;
}

bool IsHostAtCommandPrompt()
{
    return g_AtCommandPrompt;
}

bool IsHostInsideStatement()
{
    return IsStatementExecuting();
}

} // namespace host
