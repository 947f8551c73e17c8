#include "firmware/sim/runtime/clocks.h"

#include <algorithm>
#include <atomic>

#include "firmware/sim/chip/systick.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/kept.h"
#include "firmware/sim/runtime/reboot.h"
#include "firmware/sim/runtime/tick.h"
#include "firmware/sim/sdk/clocks.h"
#include "firmware/sim/sdk/time.h"
#include "platform/preemption.h"

namespace fw {
namespace {

// The PC wakes a sleeper late, so waits shorter than this, and the end of longer ones, are spun.
constexpr uint64_t kShortestSleepUs = 2000;
constexpr uint64_t kMaxVirtualCatchUpUs = 200'000;

QLN_KEPT uint64_t time_base = 0;

int s_chip_off = 0;
double s_chip_off_ns = 0;
uint64_t s_chip_off_ticks = 0;
double s_chip_extra_ns = 0;

struct VirtualClock {
    bool s_svt_on = false;
    uint64_t s_svt = 0;
};
VirtualClock firmware_clock;
VirtualClock other_clock;

bool s_vt_on = false;
uint64_t s_vt = 0;

// The firmware's own time is the thread's processor time, less that of its interrupt work, and the time it idled.
uint64_t idled_us = 0;
uint64_t interrupt_work_us = 0;
uint64_t interrupt_work_began_us = 0; // in processor time
uint64_t own_time_at_interruption = 0;
// The rough reading of it: the last exact read, the host time of that read, and the last answer.
struct RoughOwnTime {
    uint64_t exact_us = 0;
    uint64_t exact_at_host_us = 0;
    uint64_t last_us = 0;
};
RoughOwnTime rough_own_time;

uint64_t OwnTime(uint64_t processor_us)
{
    return processor_us - interrupt_work_us + idled_us;
}

VirtualClock& OwnClock()
{
    return OnFirmwareThread() ? firmware_clock : other_clock;
}

double RunningChipNs()
{
    return static_cast<double>(host_time_us()) * 1000 + s_chip_extra_ns;
}

double FrozenChipNs()
{
    return s_chip_off_ns + static_cast<double>(SysTickCycles() - s_chip_off_ticks) * 1e9 / clock_get_hz(clk_sys);
}

} // namespace

void RestartTimeBase()
{
    time_base = platform::MonotonicMicroseconds();
}

uint64_t host_time_us()
{
    return platform::MonotonicMicroseconds() - time_base;
}

uint64_t host_sleep_us(uint64_t us)
{
    const uint64_t start = host_time_us();
    uint64_t now = start;
    for (; now - start < us && us - (now - start) >= kShortestSleepUs; now = host_time_us()) {
        host_check_reset();
        IdleAtMost(kTickPeriodUs);
    }
    // The firmware times waveforms by short waits. Spun in its own time, they last at least as long as asked however
    // often the PC takes the processor away meanwhile, and what watches the waveform in that time sees it whole.
    const uint64_t spin = now - start < us ? us - (now - start) : 0;
    const bool own_time = OnFirmwareThread() && !InInterruptWork();
    const auto clock = [own_time] { return own_time ? FirmwareOwnTimeUs() : host_time_us(); };
    for (const uint64_t spin_start = clock(); clock() - spin_start < spin;) {
        host_check_reset();
        __builtin_ia32_pause();
    }
    return host_time_us();
}

void host_idle()
{
    // The next tick ends the sleep, which spares the PC a second wake-up in each millisecond.
    if (OnFirmwareThread())
        IdleAtMost(2 * kTickPeriodUs);
}

void IdleAtMost(uint32_t us)
{
    const uint64_t start = host_time_us();
    platform::SleepAtMost(us);
    // A wait of interrupt work belongs to that work.
    if (!InInterruptWork())
        idled_us += host_time_us() - start;
}

uint64_t FirmwareOwnTimeUs()
{
    if (InInterruptWork())
        return own_time_at_interruption;
    // Interrupt work that falls between the read of the processor time and that of the work's share of it would take
    // the time back by the work's length, and a wait timed by it would end at once: the read is made again.
    for (;;) {
        const uint64_t work = interrupt_work_us;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        const uint64_t processor_us = platform::ThreadRunningMicroseconds();
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (interrupt_work_us == work)
            return processor_us - work + idled_us;
    }
}

uint64_t FirmwareOwnTimeRoughUs()
{
    // The firmware's own time moves no faster than host time, and a stall longer than the slack forces an exact
    // read, so an estimate from the last exact read is at most the slack ahead. Interrupt work reads a stored time,
    // and leaves the estimate alone.
    if (InInterruptWork())
        return own_time_at_interruption;
    RoughOwnTime& r = rough_own_time;
    const uint64_t host = host_time_us();
    if (r.exact_at_host_us == 0 || host < r.exact_at_host_us || host - r.exact_at_host_us >= kRoughOwnTimeSlackUs) {
        r.exact_us = FirmwareOwnTimeUs();
        r.exact_at_host_us = host;
    }
    r.last_us = std::max(r.last_us, r.exact_us + (host - r.exact_at_host_us));
    return r.last_us;
}

void InterruptWorkBegins()
{
    interrupt_work_began_us = platform::ThreadRunningMicroseconds();
    own_time_at_interruption = OwnTime(interrupt_work_began_us);
}

void InterruptWorkEnds()
{
    interrupt_work_us += platform::ThreadRunningMicroseconds() - interrupt_work_began_us;
}

double qln_chip_ns()
{
    return ChipTimeIsFrozen() ? FrozenChipNs() : RunningChipNs();
}

void FreezeChipTime()
{
    if (s_chip_off++ > 0)
        return;
    s_chip_off_ns = RunningChipNs();
    s_chip_off_ticks = SysTickCycles();
}

void ThawChipTime()
{
    if (s_chip_off > 0 && --s_chip_off == 0)
        s_chip_extra_ns += FrozenChipNs() - RunningChipNs();
}

bool ChipTimeIsFrozen()
{
    return s_chip_off > 0;
}

void qln_svt_begin()
{
    VirtualClock& clock = OwnClock();
    if (!clock.s_svt_on)
        clock = {true, host_time_us()};
}

void qln_svt_end()
{
    VirtualClock& clock = OwnClock();
    if (!clock.s_svt_on)
        return;
    clock.s_svt_on = false;
    if (clock.s_svt <= host_time_us() + kMaxVirtualCatchUpUs)
        busy_wait_until(clock.s_svt);
}

uint64_t qln_svt_now()
{
    return qln_svt_on() ? OwnClock().s_svt : host_time_us();
}

bool qln_svt_on()
{
    return OwnClock().s_svt_on;
}

uint64_t AdvanceVirtualTime(uint64_t us)
{
    const uint64_t now = OwnClock().s_svt += us;
    VirtualTimeHook::Run(VirtualTimeEvent::Advanced, now);
    return now;
}

void SetEdgeTime(uint64_t us)
{
    s_vt = us;
    s_vt_on = true;
}

void ClearEdgeTime()
{
    s_vt_on = false;
}

uint64_t FirmwareTimeUs()
{
    if (s_vt_on && InInterruptWork())
        return s_vt;
    if (!qln_svt_on())
        return host_time_us();
    VirtualTimeHook::Run(VirtualTimeEvent::BeforeRead, qln_svt_now());
    return qln_svt_on() ? AdvanceVirtualTime(1) : host_time_us();
}

} // namespace fw
