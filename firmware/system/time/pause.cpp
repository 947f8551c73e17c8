#include "firmware/system/time/pause.h"

#include "firmware/interpreter/basic.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/interrupts/interrupts.h"

#include <climits>

namespace fw {

namespace {

constexpr double kShortestPauseUs = 2;
constexpr double kShortestServedPauseUs = 1500;

// `host_idle` may take a whole tick and a little more, so the last stretch is spun.
constexpr uint64_t kSpinUs = 1500;

// A PAUSE leaves for an interrupt routine by making itself the statement to return to. This is what it finds then.
struct InterruptedPause {
    Text statement = nullptr;
    uint64_t end_us = 0;
};
constinit InterruptedPause interrupted;

// True when it has left for an interrupt routine before the time was up.
bool WaitUntil(uint64_t end_us)
{
    for (uint64_t now = time_us_64(); now < end_us; now = time_us_64()) {
        CheckAbort();
        if (check_interrupt())
            return true;
        if (end_us - now > kSpinUs)
            host_idle();
    }
    return false;
}

} // namespace

void ForgetInterruptedPause()
{
    interrupted = {};
}

// PAUSE milliseconds
void cmd_pause()
{
    const Text statement = CmdTokenPtr; // a FUNCTION in the argument changes it
    uint64_t end_us;
    if (statement == interrupted.statement && !InterruptReturn) {
        end_us = interrupted.end_us;
        interrupted = {};
    } else {
        const double length_us = getnumber(cmdline) * 1000;
        if (length_us < 0 || length_us > INT_MAX * 1000.0)
            StandardError(Err::NumberOutOfBounds);
        if (length_us < kShortestServedPauseUs) {
            if (length_us >= kShortestPauseUs)
                busy_wait_us(length_us);
            return;
        }
        end_us = time_us_64() + FloatToInt64(length_us);
    }
    if (WaitUntil(end_us)) {
        interrupted = {statement, end_us};
        InterruptReturn = statement;
    }
}

} // namespace fw
