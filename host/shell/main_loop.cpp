/*
 * Runs the host in turns: wait for an event, dispatch it, then serve the toolkit, watchdog,
 * engine, terminal and deferred work. ChooseEventWait sets the length of the wait from what is
 * pending or running. PumpEvents dispatches events without serving the engine, and passes a quit
 * to the outer turn through g_QuitFromNestedLoop.
 */
#include "host/shell/main_loop.h"

#include "host/bridge/engine/engine.h"
#include "host/interpreter/core/run/deferred.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/hardware/watchdog.h"
#include "host/shell/console/terminal.h"
#include "host/toolkit/feature.h"

namespace host {
namespace {

constexpr int kFastTimer = 1;
constexpr int kFastTimerMs = 60;
constexpr int kSlowTimer = 2;
constexpr int kSlowTimerMs = 300;

constexpr int kWatchingWaitMs = 10; // something outside the windows must be polled
constexpr int kRunningWaitMs = 5;

// A statement must get back to its work even while events keep coming.
constexpr int kMostEventsPerPump = 100;

bool g_QuitRequested = false;

bool IsRunGoing()
{
    return CurrentRun().IsActive() && !CurrentRun().IsPaused();
}

void ServeRunAndConsole()
{
    ui::RunTurnServices();
    CheckWatchdog();
    CurrentEngine().Serve();
    CheckStopKeys();
    ShowOverdueTerminalLine();
    // One call per turn, after the engine has returned. If more is waiting, ChooseEventWait gives
    // 0 and the next turn follows at once.
    if (HasDeferredAction())
        RunDeferredAction();
}

} // namespace

void StartMainTimers()
{
    ui::OnTimer(kFastTimer, ui::RunFastTick);
    ui::OnTimer(kSlowTimer, ui::RunSlowTick);
    ui::StartTimer(kFastTimer, kFastTimerMs);
    ui::StartTimer(kSlowTimer, kSlowTimerMs);
}

int ChooseEventWait()
{
    if (HasDeferredAction())
        return 0;
    // A paused run counts as not going, so it too may wait without limit unless something has to
    // be polled.
    if (!IsRunGoing())
        return HasIdleWatch() || IsWatchdogArmed() ? kWatchingWaitMs : ui::kWaitForever;
    return CurrentEngine().EventWaitMs(kRunningWaitMs);
}

bool RunMainLoopTurn()
{
    return RunMainLoopTurn(ui::WaitEvent(ChooseEventWait()));
}

bool RunMainLoopTurn(const ui::Event& event)
{
    DispatchMainEvent(event);
    ServeRunAndConsole();
    return !g_QuitRequested && !g_QuitFromNestedLoop;
}

bool DispatchMainEvent(const ui::Event& event)
{
    ui::Dispatch(event);
    return g_QuitRequested;
}

void RequestQuit()
{
    g_QuitRequested = true;
}

void PumpEvents(int timeout_ms)
{
    const bool was_running = CurrentRun().IsActive();
    for (int count = 0; count < kMostEventsPerPump; ++count) {
        // Only the first wait may block. With a timeout of 5 ms the pump waits once for up to 5
        // ms, then takes at most 99 more events that are ready.
        const ui::Event event = ui::WaitEvent(count == 0 ? timeout_ms : 0);
        if (DispatchMainEvent(event))
            g_QuitFromNestedLoop = true;
        // An event may have ended the run, and then the caller must regain control at once. The
        // test needs was_running because the pump can also be entered with no run active.
        if (!event || g_QuitFromNestedLoop || (was_running && !CurrentRun().IsActive()))
            return;
    }
}

} // namespace host
