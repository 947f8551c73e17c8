// Start-up, the tick and the background poll are tables of steps, to which each driver adds its own.
#pragma once

#include <span>

namespace fw {

using Step = void (*)();

// For a table's row whose function exists only in some editions.
template <typename Function>
consteval Function* OnlyIf(bool edition_has_it, Function* function)
{
    return edition_has_it ? function : nullptr;
}

inline void RunSteps(std::span<const Step> steps)
{
    for (const Step step : steps) {
        if (step)
            step();
    }
}

} // namespace fw
