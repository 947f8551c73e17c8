/*
 * Collects the features' hooks and periodic services, and runs the services on request: tick
 * services by step, turn services in order of registration.
 */
#include "host/toolkit/feature.h"

#include <map>
#include <vector>

namespace ui {
namespace {

using Service = std::function<void()>;

// Features register themselves before main, in whatever order their files are initialised.
std::vector<FeatureHooks>& Registered()
{
    // Built on first use, so a feature registering from another file's initialiser never finds it
    // unconstructed.
    static std::vector<FeatureHooks> features;
    return features;
}

// Sorted by step, and by registration within a step: an Editor service added after a Console one
// still runs first.
std::multimap<FastTick, Service> g_fast_services;
std::multimap<SlowTick, Service> g_slow_services;
std::vector<Service> g_turn_services;

} // namespace

Feature::Feature(const FeatureHooks& hooks)
{
    Registered().push_back(hooks);
}

std::span<const FeatureHooks> Features()
{
    return Registered();
}

void OnTick(FastTick step, std::function<void()> service)
{
    g_fast_services.emplace(step, std::move(service));
}

void OnTick(SlowTick step, std::function<void()> service)
{
    g_slow_services.emplace(step, std::move(service));
}

void OnEveryTurn(std::function<void()> service)
{
    g_turn_services.push_back(std::move(service));
}

void RunFastTick()
{
    for (const auto& [step, service] : g_fast_services)
        service();
}

void RunSlowTick()
{
    for (const auto& [step, service] : g_slow_services)
        service();
}

void RunTurnServices()
{
    // A service must not call OnEveryTurn, since growing the vector can invalidate this loop's
    // iterators.
    for (const Service& service : g_turn_services)
        service();
}

} // namespace ui
