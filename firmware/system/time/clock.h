// The wall clock (UTC) and TIMER. Both are the microsecond uptime plus an offset.
#pragma once

#include "firmware/sim/runtime/firmware_state.h" // CurrentEpoch, declared for the chip's drives

#include <cstdint>

namespace fw {

// Since the firmware last started.
int64_t UptimeUs();

struct WallTime {
    int64_t epoch; // seconds since 1970-01-01 00:00:00
    int microsecond;
};
WallTime CurrentTime();

// The clock broken down, with the year's century and months from 1.
void gettimefromepoch(int* year, int* month, int* day, int* hour, int* minute, int* second);

int64_t get_epoch(int year, int month, int day, int hour, int minute, int second);

// With `sync` the new second starts now; without, the clock keeps its phase.
void set_time_epoch(int64_t epoch, bool sync);
void set_time_epoch_us(int64_t epoch_us);

// TIMER, in milliseconds.
double TimerVal();
void TimerSet(int64_t milliseconds);

extern bool optionfulltime; // OPTION MILLISECONDS: TIME$ shows them

} // namespace fw
