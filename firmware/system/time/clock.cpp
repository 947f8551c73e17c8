#include "firmware/system/time/clock.h"

#include "common/time/calendar.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/sdk/time.h"

namespace fw {

constinit bool optionfulltime = false;

namespace {

constexpr int64_t kUsPerSecond = 1'000'000;
constexpr int64_t kEpochAtStart = 1704067200; // 01-01-2024 00:00:00

// The uptime counter runs on through restarts, but the clock and TIMER start again with the firmware.
constinit uint64_t start_us = 0;
const LifecycleHook kNoteStart{Lifecycle::PowerOn, [] { start_us = time_us_64(); }};

// What to add to the uptime to get microseconds since 1970, and what to take from it to get TIMER.
constinit int64_t clock_offset_us = kEpochAtStart * kUsPerSecond;
constinit int64_t timeroffset = 0;

} // namespace

int64_t UptimeUs()
{
    return time_us_64() - start_us;
}

WallTime CurrentTime()
{
    const int64_t now_us = UptimeUs() + clock_offset_us;
    const int64_t fraction = (now_us % kUsPerSecond + kUsPerSecond) % kUsPerSecond;
    return {.epoch = (now_us - fraction) / kUsPerSecond, .microsecond = int(fraction)};
}

int64_t CurrentEpoch()
{
    return CurrentTime().epoch;
}

void gettimefromepoch(int* year, int* month, int* day, int* hour, int* minute, int* second)
{
    const common::CivilTime now = common::CivilFromEpoch(CurrentEpoch());
    *year = now.year;
    *month = now.month;
    *day = now.day;
    *hour = now.hour;
    *minute = now.minute;
    *second = now.second;
}

int64_t get_epoch(int year, int month, int day, int hour, int minute, int second)
{
    return common::EpochFromCivil({year, month, day, hour, minute, second});
}

void set_time_epoch_us(int64_t epoch_us)
{
    clock_offset_us = epoch_us - UptimeUs();
}

void set_time_epoch(int64_t epoch, bool sync)
{
    set_time_epoch_us(epoch * kUsPerSecond + (sync ? 0 : CurrentTime().microsecond));
}

double TimerVal()
{
    return uint64_t(UptimeUs() - timeroffset) / 1000.0;
}

void TimerSet(int64_t milliseconds)
{
    timeroffset = UptimeUs() - milliseconds * 1000;
}

} // namespace fw
