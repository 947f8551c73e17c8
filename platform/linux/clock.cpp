/*
 * Serves elapsed time and sleeping from the system, or from a replacement clock while UseClock has
 * one set; the two date functions ask the system either way.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

// Borrowed, not owned: it must live until UseClock is given another or nullptr.
Clock* g_replacement = nullptr;

} // namespace

int64_t ElapsedMilliseconds()
{
    if (g_replacement)
        return g_replacement->Now();
    const auto since_boot = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since_boot).count();
}

void SleepMilliseconds(int64_t milliseconds)
{
    if (g_replacement)
        g_replacement->Sleep(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int64_t UtcSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

int64_t LocalWallClockSeconds()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC with summer time included, so at UTC+2 this adds 7200.
    return static_cast<int64_t>(now) + local.tm_gmtoff;
}

void UseClock(Clock* clock)
{
    g_replacement = clock;
}

} // namespace platform
