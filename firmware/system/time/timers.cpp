/*
 * Keeps the firmware's millisecond counters from a repeating timer interrupt and offers a wait
 * that services the network. Each tick advances mSecTimer, marks the routine checks as due and
 * then, unless suspended, runs a fixed list of steps that move the counters, request restarts and
 * serve other modules. The interrupt and the firmware thread share the counters as volatile
 * variables, without a lock. Nothing counts until StartTick has run, and CatchUpTimers makes up
 * for ticks that were missed.
 */
#include "firmware/graphics/gui/touch_processing.h"
#include "firmware/system/time/timers.h"

#include "firmware/devices/pins/counting.h"
#include "firmware/devices/pins/pulse.h"
#include "firmware/network/network.h"
#include "firmware/usb/usb.h"
#include "firmware/devices/touch/pointer.h"
#include "firmware/video/video.h"
#include "firmware/sim/chip/registers.h"
#include "firmware/sim/sdk/alarm.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/boot/restart.h"
#include "firmware/system/edition_steps.h"
#include "firmware/system/interrupts/settick.h"
#include "firmware/system/memory/csub_hooks.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/ir_decoder.h"
#include "firmware/system/time/routine_checks.h"

#include <algorithm>

namespace fw {

constinit volatile int64_t mSecTimer = 0;
constinit volatile uint32_t AHRSTimer = 0, InkeyTimer = 0, ds18b20Timer = 0, GPSTimer = 0, I2CTimer = 0;
constinit volatile uint32_t ClassicTimer = 0, NunchuckTimer = 0, MouseTimer = 0, TouchTimer = 0;
constinit volatile uint32_t CursorTimer = 0, SecondsTimer = 0;
constinit volatile uint32_t Timer1 = 0, Timer2 = 0, Timer3 = 0, Timer4 = 0, Timer5 = 0;
constinit volatile uint32_t clocktimer = 0, KeyCheck = 0, LcdBlCheck = 0, KbdBlCheck = 0, diskchecktimer = 0;
constinit volatile uint32_t WDTimer = 0, ScrewUpTimer = 0;
constinit volatile uint32_t PanelRefreshTimer = 0;

namespace {

constexpr volatile uint32_t* kUpCounters[] = {&AHRSTimer,    &InkeyTimer,    &ds18b20Timer, &GPSTimer,  &I2CTimer,
                                              &ClassicTimer, &NunchuckTimer, &MouseTimer,   &TouchTimer};
constexpr volatile uint32_t* kDownCounters[] = {&Timer1,     &Timer2,   &Timer3,     &Timer4,    &Timer5,
                                                &clocktimer, &KeyCheck, &LcdBlCheck, &KbdBlCheck,
                                                &PanelRefreshTimer};

constinit RepeatingTimer timer = {};
constinit volatile bool processtick = true;
constinit volatile uint32_t hardware_watchdog_ms = 0;

// True on the tick that brings it to 0.
bool CountDown(volatile uint32_t& counter)
{
    // One read serves both the store and the result: 1 stores 0 and returns true, while 0 stays 0
    // and returns false, so a timer expires once per run.
    const uint32_t left = counter;
    if (left != 0)
        counter = left - 1;
    return left == 1;
}

void CountTimers()
{
    for (volatile uint32_t* counter : kUpCounters)
        *counter = *counter + 1;
    for (volatile uint32_t* counter : kDownCounters)
        CountDown(*counter);
    if (Option.SD_CS || Option.CombinedCS)
        CountDown(diskchecktimer);
    CursorTimer = (CursorTimer + 1) % 1001;
    SecondsTimer = (SecondsTimer + 1) % 1000;
}

void CountWatchdogs()
{
    if (CountDown(WDTimer))
        RequestSoftReset(RestartCode::BasicWatchdog);
    if (CountDown(ScrewUpTimer))
        RequestSoftReset(RestartCode::CommandTimeout);
    // The enable bit is tested first, so the remaining milliseconds are held, not run down, while
    // it is clear.
    if ((watchdog_ctrl() & kWatchdogEnable) && CountDown(hardware_watchdog_ms))
        RequestSoftReset(RestartCode::HardwareWatchdog);
}

// What happens every millisecond, in order.
constexpr Step kTickSteps[] = {
    CountTimers,
    TickCSub,
    TickSetTicks,
    CountWatchdogs,
    TickPulses,
    TickPointer, // feeds the pointer's press to the touch processing
    TickTouch,
    TickIrDecoder,
    TickCountingInputs,
    OnlyIf(kEdition.has_usb_host, TickUsbHost),
    OnlyIf(kEdition.has_buffered_panels, TickBufferedPanels),
    OnlyIf(kEdition.has_video, TickScanOut),
};

bool timer_callback(RepeatingTimer* /*timer*/)
{
    mSecTimer = mSecTimer + 1;
    RoutineChecksDue = true;
    if (processtick)
        RunSteps(kTickSteps);
    // True keeps the repeating timer scheduled; false would end the tick.
    return true;
}

} // namespace

void StartTick()
{
    // A set callback marks a timer that was added before; it is cancelled so that the same struct
    // is not scheduled twice.
    if (timer.callback)
        cancel_repeating_timer(&timer);
    mSecTimer = time_us_64() / 1000;
    // A negative delay measures from start to start, so the callback's own run time does not
    // stretch the 1 ms period.
    alarm_pool_add_repeating_timer_us(alarm_pool_get_default(), -1000, timer_callback, nullptr, &timer);
}

void CatchUpTimers()
{
    const int64_t now = time_us_64() / 1000;
    // Must come before mSecTimer is overwritten. With mSecTimer 5000, now 5250 and SecondsTimer
    // 900, the result is 1150 % 1000 = 150.
    SecondsTimer = (SecondsTimer + std::max<int64_t>(now - mSecTimer, 0)) % 1000;
    mSecTimer = now;
}

void mT4IntEnable(bool enable)
{
    processtick = enable;
}

void StartHardwareWatchdog(uint32_t milliseconds)
{
    // The count is set before the enable bit, or a tick in between could run down an old count.
    hardware_watchdog_ms = milliseconds;
    hw_set_bits(watchdog_ctrl(), kWatchdogEnable);
}

void uSec(int microseconds)
{
    constexpr int kNetworkPeriodUs = 500;
    if (!kEdition.has_network || microseconds < kNetworkPeriodUs) {
        busy_wait_us(std::max(microseconds, 0));
        return;
    }
    const uint64_t end = time_us_64() + microseconds;
    for (uint64_t now = time_us_64(); now < end; now = time_us_64()) {
        // If ProcessWeb took no time, 1200 us would split into 500, 500 and 200. Its time counts
        // towards the wait, because the end is fixed beforehand.
        busy_wait_us(std::min<uint64_t>(end - now, kNetworkPeriodUs));
        if constexpr (kEdition.has_network)
            ProcessWeb(1);
    }
}

} // namespace fw
