/*
 * Arms, renews and clears a single deadline on the platform's millisecond clock, and restarts the
 * program when a poll finds it reached. The statement stores the deadline; the main loop's check
 * compares it with the clock, ends the run and queues an autorun. Zero means off throughout, so
 * stopping is just a store of 0.
 */
#include "host/interpreter/hardware/watchdog.h"

#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/deferred.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/storage/slots.h"
#include "platform/clock.h"

namespace host {
namespace {

constexpr int64_t kLongestHardwareTimeoutMs = 8300;

int64_t g_deadline_ms = 0; // 0 while off
bool g_hardware = false;

// A watchdog never outlives the run that armed it, except through the restart that it causes.
const RunReset kReset{[] { g_deadline_ms = 0; }, ResetTime::RunRequest};

} // namespace

void StmtWatchdog()
{
    const bool hardware = AcceptKeyword("HW");
    if (AcceptKeyword("OFF")) {
        if (ExpectStatementEnd())
            g_deadline_ms = 0;
        return;
    }
    const int64_t timeout_ms = EvalInteger();
    if (!ExpectStatementEnd())
        return;
    // The hardware limit is tested first so that its own message appears: 8301 is refused with HW
    // and accepted without it.
    if (hardware && !Require(timeout_ms >= 1 && timeout_ms <= kLongestHardwareTimeoutMs,
                             "WATCHDOG HW: the timeout must be 1 to 8300 ms"))
        return;
    if (!Require(timeout_ms >= 1, "WATCHDOG: the timeout must be 1 ms or more"))
        return;
    g_hardware = hardware;
    g_deadline_ms = platform::ElapsedMilliseconds() + timeout_ms;
}

void StopWatchdog()
{
    g_deadline_ms = 0;
}

bool IsWatchdogArmed()
{
    return g_deadline_ms != 0;
}

void CheckWatchdog()
{
    // A deadline that passes while the debugger pauses or an action is queued isn't lost; it fires
    // at the first check after that.
    if (g_deadline_ms == 0 || g_DebugPaused || HasDeferredAction() || platform::ElapsedMilliseconds() < g_deadline_ms)
        return;
    g_deadline_ms = 0;
    FlushPendingConsoleText();
    // The restart moves it to the reason that KX.INFO(BOOT) and KX.WATCHDOG read.
    g_PendingRestartReason = g_hardware ? "H/W Watchdog" : "S/W Watchdog";
    EndRunIfActive("Watchdog timeout");
    QueueDeferredAction(DeferredAction::Autorun);
}

} // namespace host
