#pragma once

#include <chrono>
#include <thread>

namespace test {

// Long enough for a machine whose processors are all busy; only a failing test waits this long.
inline constexpr std::chrono::seconds kPatience{30};

// Polls until the condition holds. False when the time runs out first.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = kPatience)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace test
