// The host interpreter's PIO state machines as the background service runs them.

#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/hardware/pio/pio_machines.h"
#include "platform/clock.h"
#include "tests/support/host/headless_host.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Waits until the elapsed-time clock has passed `ms` milliseconds from `since`.
void WaitForClockPast(int64_t since, int64_t ms)
{
    while (platform::ElapsedMilliseconds() - since <= ms) {
    }
}

TEST(Pio, AMachineCountsItsTimeFromTheFirstServiceAfterStart)
{
    test::HeadlessHost host;
    for (const char* line : {R"(PIO ASSEMBLE 0, ".program count")", R"(PIO ASSEMBLE 0, "top:")",
                             R"(PIO ASSEMBLE 0, "  jmp top")", R"(PIO ASSEMBLE 0, ".end")",
                             "PIO INIT MACHINE 0, 0, 2000", "PIO START 0, 0"})
        ASSERT_EQ(test::HeadlessHost::Type(line), "") << line;
    const PioTickBookkeeping& tick = g_PioState.ticks[0];
    const int64_t started = platform::ElapsedMilliseconds();
    EXPECT_EQ(tick.last_tick_ms, 0);

    WaitForClockPast(started, 20);
    ServiceBackground();
    EXPECT_EQ(tick.instructions, 0) << "the time before the first pass is not run";

    const int64_t first_pass = platform::ElapsedMilliseconds();
    WaitForClockPast(first_pass, 20);
    ServiceBackground();
    EXPECT_GE(tick.instructions, 40) << "2 kHz for more than 20 ms";
}

} // namespace
} // namespace host
