/*
 * Keeps the lists of resets, background services and interrupt sources that features fill through
 * constructors, and walks them for the run. Services and interrupts are sorted by rank on
 * insertion, so a plain walk follows their priority.
 */
#include "host/interpreter/core/run/hooks.h"

#include "host/interpreter/core/run/run_state.h"
#include "platform/clock.h"

#include <algorithm>
#include <vector>

namespace host {
namespace {

struct Reset {
    void (*run)();
    ResetTime time;
};

struct Service {
    ServiceOrder rank;
    void (*run)(int64_t now);
};

// Asks either the function or the flag.
struct Interrupt {
    InterruptPriority rank;
    bool (*is_pending)();
    const bool* pending;
    std::function<std::string()> take;

    bool IsPending() const { return pending ? *pending : is_pending(); }
};

// Constant-initialised, since other files add to them before main starts.
constinit std::vector<Reset> g_resets;
constinit std::vector<Service> g_services;
constinit std::vector<Interrupt> g_interrupts;

int64_t g_last_service_time = 0;
int64_t g_service_interval = 0;

template <class Entry>
void InsertByRank(std::vector<Entry>& entries, Entry entry)
{
    // The upper bound puts an entry behind those of equal rank, so they keep the order in which
    // they were added.
    const auto place = std::ranges::upper_bound(entries, entry.rank, {}, &Entry::rank);
    entries.insert(place, std::move(entry));
}

} // namespace

RunReset::RunReset(void (*reset)(), ResetTime time)
{
    g_resets.push_back({reset, time});
}

void RunResets(ResetTime time)
{
    for (const Reset& reset : g_resets) {
        if (reset.time == time)
            reset.run();
    }
}

void ResetRunEnvironment()
{
    RunResets(ResetTime::RunStartAndEnd);
    // Zero makes the next pass report an interval of 0, instead of the time since the previous
    // run.
    g_last_service_time = 0;
}

BackgroundService::BackgroundService(ServiceOrder order, void (*service)(int64_t now))
{
    InsertByRank(g_services, {order, service});
}

void ServiceBackground()
{
    const int64_t now = platform::ElapsedMilliseconds();
    // Passes at 1000 and 1016 give 16 ms. The time is noted on paused passes too, so a long pause
    // doesn't arrive as one big interval.
    g_service_interval = g_last_service_time == 0 ? 0 : now - g_last_service_time;
    g_last_service_time = now;
    for (const Service& service : g_services) {
        // The list is sorted, so all the services after this one rest as well.
        if (g_DebugPaused && service.rank > ServiceOrder::Oneshot)
            return;
        service.run(now);
    }
}

int64_t TimeSinceLastService()
{
    return g_service_interval;
}

bool AdvancePeriodicTimer(int64_t& due, int64_t period, int64_t now)
{
    if (period < 1 || now < due)
        return false;
    due += period;
    // With a period of 10 and due at 100, a call at 105 moves due to 110. A call at 135 would
    // leave it 25 behind, so it becomes 145.
    if (now - due > period)
        due = now + period;
    return true;
}

InterruptSource::InterruptSource(InterruptPriority priority, bool (*is_pending)(), std::function<std::string()> take)
{
    InsertByRank(g_interrupts, {priority, is_pending, nullptr, std::move(take)});
}

InterruptSource::InterruptSource(InterruptPriority priority, const bool& pending, std::function<std::string()> take)
{
    InsertByRank(g_interrupts, {priority, nullptr, &pending, std::move(take)});
}

bool HasPendingInterrupt()
{
    return std::ranges::any_of(g_interrupts, &Interrupt::IsPending);
}

std::string TakePendingInterrupt()
{
    for (const Interrupt& source : g_interrupts) {
        // A source may have several events waiting. Its take function must use one up each time,
        // or an empty name would keep this loop going.
        while (source.IsPending()) {
            if (std::string routine = source.take(); !routine.empty())
                return routine;
        }
    }
    return {};
}

} // namespace host
