// The run: which engine has it, where it stands, how it ended, and who hears of it.
#include "host/bridge/core/core_library.h"
#include "host/bridge/engine/core_engine.h"
#include "host/bridge/engine/host_engine.h"
#include "host/interpreter/frontend.h"
#include "host/toolkit/feature.h"

#include <utility>

namespace host {

Engine& Run::GetEngine() const
{
    // Each engine says whether it runs something: a statement typed in the Command box while a program runs on the
    // core runs on the host interpreter, and the run stays the core's.
    if (GetCoreEngine().Phase() != RunPhase::Ended)
        return GetCoreEngine();
    // A run on the host interpreter, or a statement typed in the Command box, which is a run of its own there.
    if (GetHostEngine().Phase() != RunPhase::Ended)
        return GetHostEngine();
    // The core keeps the last run's variables and history for the panes while it stays loaded.
    return engine_ == &GetCoreEngine() && g_CoreRunning ? GetCoreEngine() : GetHostEngine();
}

RunPhase Run::Phase() const
{
    return GetEngine().Phase();
}

std::vector<int> Run::History() const
{
    return GetEngine().History();
}

bool Run::ExecutesCommandLine() const
{
    return IsHostAtCommandPrompt();
}

bool Run::IsInsideStatement() const
{
    return IsHostInsideStatement();
}

void Run::SetTrace(bool on)
{
    trace_ = on;
    // The host interpreter keeps it for the Command box's statements too.
    GetHostEngine().FollowTrace();
    if (IsActive() && &GetEngine() != &GetHostEngine())
        GetEngine().FollowTrace();
}

void Run::Listen(Listener listener)
{
    listeners_.push_back(std::move(listener));
}

void Run::Begin(Engine& engine)
{
    engine_ = &engine;
    outcome_ = {};
    begun_ = true;
}

void Run::Finish(RunOutcome outcome)
{
    outcome_ = std::move(outcome);
    begun_ = false;
}

void Run::Forget()
{
    if (!IsActive())
        engine_ = nullptr;
}

void Run::Follow()
{
    // A listener that updates the run controls comes back here.
    static bool following = false;
    if (following)
        return;
    following = true;
    const bool active = IsActive();
    if (active && !told_started_) {
        // A statement typed in the Command box runs without Begin.
        typed_ = !std::exchange(begun_, false);
        if (typed_)
            outcome_ = {};
        told_started_ = true;
        Tell(RunEvent::Started);
    }
    const bool paused = active && IsPaused();
    if (paused != told_paused_) {
        told_paused_ = paused;
        Tell(paused ? RunEvent::Paused : RunEvent::Resumed);
    }
    if (!active && told_started_) {
        told_started_ = false;
        Tell(RunEvent::Ended);
    }
    following = false;
}

void Run::Tell(RunEvent event)
{
    for (const Listener& listener : listeners_)
        listener(event);
}

namespace {

// Whatever changed the run without the run controls being updated is heard of on the next turn.
// The settings have given Trace its value by the time the program is ready.
const ui::Feature kFeature({.start = [] { ui::OnEveryTurn([] { CurrentRun().Follow(); }); },
                            .ready = [] { CurrentRun().SetTrace(CurrentRun().Traces()); }});

} // namespace

Run& CurrentRun()
{
    static Run run;
    return run;
}

Engine& CurrentEngine()
{
    return CurrentRun().GetEngine();
}

bool IsProgramRunning()
{
    return CurrentRun().IsActive();
}

void NoteRunChanged()
{
    CurrentRun().Follow();
}

} // namespace host
