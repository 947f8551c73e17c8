/*
 * Converts durations to processor cycles and waits them out on the SysTick counter, restarting it
 * for each chunk of a long wait.
 */
#include "firmware/devices/timing/tick_wait.h"

#include <algorithm>

#include "firmware/sim/chip/systick.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

constexpr int64_t kThresholdBase = 0x100000B;
constexpr int64_t kLongestWait = 0xF00000; // leaves the counter room above the threshold

void SpinOnCounter(int64_t ticks, int64_t correction)
{
    while (ticks > 0) {
        const int64_t chunk = std::min(ticks, kLongestWait);
        const int64_t threshold = kThresholdBase - correction - chunk;
        // Writing the counter makes it reload and count down, so the threshold is a value to fall
        // to.
        qln_systick().cvr = 0;
        while (threshold < static_cast<int64_t>(qln_systick().cvr)) {
        }
        ticks -= chunk;
    }
}

} // namespace

int64_t TicksFor20ths(double twentieths)
{
    // Fractions of a cycle are dropped: 7 twentieths at 150 MHz is 52.5, giving 52.
    return static_cast<int64_t>(twentieths * (ticks_per_second / 1000) / 20000);
}

int64_t TicksForUs(double us)
{
    return static_cast<int64_t>((ticks_per_second / 1000) * us / 1000);
}

void WaitTicks(int64_t ticks)
{
    SpinOnCounter(ticks, (Option.CPU_Speed - 250'000) / 50'000);
}

void WaitTicksExactly(int64_t ticks)
{
    SpinOnCounter(ticks, 0);
}

} // namespace fw
