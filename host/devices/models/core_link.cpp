/*
 * Keeps one registry of steps for moments and one for polls, which CoreStep constructors fill and
 * the Run functions walk.
 */
#include "host/devices/models/core_link.h"

#include "platform/clock.h"

#include <map>

namespace host {
namespace {

// Made on first use, since steps register themselves while the program's constants are initialised.
template <class Key>
std::multimap<Key, void (*)()>& Steps()
{
    // The map sorts by key, which gives polls their enum order; several steps may share a key.
    static std::multimap<Key, void (*)()> steps;
    return steps;
}

} // namespace

CoreStep::CoreStep(CoreMoment moment, void (*step)())
{
    Steps<CoreMoment>().emplace(moment, step);
}

CoreStep::CoreStep(CorePoll order, void (*poll)())
{
    Steps<CorePoll>().emplace(order, poll);
}

void RunCoreSteps(CoreMoment moment)
{
    for (const auto& [when, step] : Steps<CoreMoment>()) {
        if (when == moment)
            step();
    }
}

void RunCorePolls()
{
    for (const auto& [order, poll] : Steps<CorePoll>())
        poll();
}

bool PollTimer::IsDue()
{
    const int64_t now = platform::ElapsedMilliseconds();
    // Zero means not yet fired, so the first call is due.
    if (last_ms_ != 0 && now - last_ms_ < period_ms_)
        return false;
    last_ms_ = now;
    return true;
}

} // namespace host
