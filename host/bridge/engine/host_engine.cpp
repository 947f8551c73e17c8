#include "host/bridge/engine/host_engine.h"

#include "host/interpreter/core/console.h"
#include "host/interpreter/core/run/flow_state.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/frontend.h"

namespace host {
namespace {

class HostEngine final : public Engine {
public:
    bool Start(const std::string& program) override
    {
        StartHostRun(program, EngineStartText(GetEngineFact()));
        return true;
    }

    void Pause() override { PauseHostRun(); }
    void Resume() override { ResumeHostRun(); }

    void Step(StepMode mode) override
    {
        if (mode == StepMode::NextLine)
            SkipHostLine();
        else
            StepHostRun(mode);
    }

    void Break() override
    {
        FlushPendingConsoleText();
        PauseHostRun();
        if (IsInProgram(g_CurrentLineIndex))
            SetStatusText("Break at line " + std::to_string(CurrentLine().source_line) +
                          " - Continue (Esc) or Run carries on; Simulate > Stop Program ends it");
    }

    void Stop() override { EndRunIfActive("Stopped"); }
    void FollowTrace() override {} // the interpreter looks at Trace before each statement
    std::string_view RunningStatus() const override { return "Running"; }
    bool TakesEditsWhilePaused() const override { return true; }

    void Serve() override
    {
        if (IsRunActive() && !g_DebugPaused)
            RunInterpreterSlice();
        UpdateConsolePendingLine();
    }

    bool RunsElsewhere() const override { return false; }
    bool IsTerminal() const override { return false; }
    bool TakeBoardKey(int) override { return false; }

    std::vector<int> History() override { return GetHostStepBackHistory(); }
    int EditorLine(int line) const override { return line; }
    std::string CallStack() override { return {}; }
    std::optional<std::vector<EngineVariable>> Variables() override { return ReadHostVariables(); }
    bool SharesHostTables() const override { return true; }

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
    bool WatchesOnBoardPins() const override { return true; }

    RunPhase Phase() const override
    {
        if (!IsRunActive())
            return RunPhase::Ended;
        if (g_DebugPaused)
            return RunPhase::Paused;
        return WaitsForInput() ? RunPhase::WaitingForInput : RunPhase::Running;
    }

    bool WaitsForInput() const override { return g_RunState == RunState::WaitingForInput; }
};

} // namespace

Engine& GetHostEngine()
{
    static HostEngine engine;
    return engine;
}

} // namespace host
