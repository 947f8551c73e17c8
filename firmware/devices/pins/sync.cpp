// SYNC: paces a loop at a fixed period.
#include "firmware/devices/pins/external_io.h"
#include "firmware/interpreter/basic.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/sdk/time.h"

namespace fw {
namespace {

uint64_t period_us = 0; // 0 until it is set
uint64_t deadline_us = 0;

const IoResetStep kReset{IoResetStage::Pulses, [] { period_us = 0; }};

void SetPeriod(const Arguments& args)
{
    static constexpr KeywordValue<int64_t> kUnits[] = {{"U", 1}, {"M", 1000}, {"S", 1'000'000}};
    const int64_t unit_us = args.size() > 1 ? GetKeyword(args[1], kUnits) : 1;
    period_us = args.Int(0, 0, INT64_MAX / unit_us) * unit_us;
    deadline_us = time_us_64() + period_us;
}

void AwaitDeadline()
{
    // Closer than this, a nap could overshoot.
    constexpr uint64_t kSpinUs = 3000;

    if (period_us == 0)
        error("sync not initialised");
    for (uint64_t now; (now = time_us_64()) < deadline_us;) {
        CheckAbort();
        tight_loop_contents();
        if (deadline_us - now > kSpinUs)
            host_idle();
    }
    // From the old deadline, so that the pace does not drift.
    deadline_us += period_us;
}

} // namespace

// SYNC period [, U | M | S]
// SYNC
void cmd_sync()
{
    const Arguments args(cmdline, 2);
    if (args.size() == 0)
        AwaitDeadline();
    else
        SetPeriod(args);
}

} // namespace fw
