// SETTICK and the four periodic tick interrupts that it arms.
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/statements/handlers.h"
#include "platform/clock.h"

#include <array>
#include <climits>

namespace host {
namespace {

constexpr int kTickTimers = 4;

struct TickTimer {
    int64_t period_ms = 0; // 0: off
    int64_t due_ms = 0;
    std::string routine; // a SUB or a label
    bool pending = false;
};

std::array<TickTimer, kTickTimers> g_SettickTimers;

void ResetTickTimers()
{
    g_SettickTimers = {};
}

void ServiceTicks(int64_t now)
{
    for (TickTimer& timer : g_SettickTimers)
        if (AdvancePeriodicTimer(timer.due_ms, timer.period_ms, now))
            timer.pending = true;
}

// Timer 1 comes first when several are due.
std::string TakeTick()
{
    for (TickTimer& timer : g_SettickTimers) {
        if (timer.pending) {
            timer.pending = false;
            return timer.routine;
        }
    }
    return {};
}

const RunReset kReset{ResetTickTimers, ResetTime::RunStart};
const BackgroundService kService{ServiceOrder::Ticks, ServiceTicks};
const InterruptSource kInterrupt{
    InterruptPriority::Tick,
    [] { return std::ranges::any_of(g_SettickTimers, [](const TickTimer& timer) { return timer.pending; }); },
    TakeTick};

} // namespace

// SETTICK period, routine | 0 [, timer]
void StmtSettick()
{
    const int64_t period = EvalInteger();
    if (ErrorPending() || !ExpectText(",", "Expected ,"))
        return;
    const std::string routine = AcceptText("0") ? "0" : ScanName();
    int64_t number = 1;
    ScanOptionalCommaInt(number);
    if (ErrorPending() || !ExpectStatementEnd() ||
        !Require(number >= 1 && number <= kTickTimers, "SETTICK number must be 1 to 4"))
        return;
    TickTimer& timer = g_SettickTimers[number - 1];
    if (period < 1) {
        timer.period_ms = 0;
        timer.pending = false;
        return;
    }
    if (!Require(g_SubTable.contains(routine) || g_Labels.contains(routine),
                 "SETTICK routine " + routine + " not found"))
        return;
    // A period longer than the clock can count to is armed all the same; its first tick is then never due.
    const int64_t now = platform::ElapsedMilliseconds();
    const int64_t due = period > INT64_MAX - now ? INT64_MAX : now + period;
    timer = {.period_ms = period, .due_ms = due, .routine = routine};
}

} // namespace host
