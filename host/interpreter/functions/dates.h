// The simulated board's clock: the PC's local wall clock moved by the offset that DATE$ = and TIME$ = set. Time
// stamps count seconds since 1970-01-01 00:00:00 on that wall clock, with no time zone.
#pragma once

#include "host/interpreter/functions/function_table.h"

#include <optional>

namespace host {

// Seconds that the clock is ahead of the PC's. It lasts as long as the program does, across runs, as the board's
// clock keeps running; RTC GETTIME sets it from the I2C clock.
inline int64_t g_InterpClockOffset = 0;

int64_t GetSimulatedNow();

// "dd-mm-yyyy [hh[:mm[:ss]]]", or yyyy-mm-dd, with "/" or "." as well as "-"; nothing when it is no date of 1970
// to 2099 or no time of day.
std::optional<int64_t> ParseDateTimeText(std::u16string_view text);

// DATE$, TIME$, DATETIME$(n | NOW), EPOCH(text | NOW), DAY$(text | NOW)
void FnDate(const Arguments& arguments, InterpValue& result);
void FnTime(const Arguments& arguments, InterpValue& result);
void FnDatetime(const Arguments& arguments, InterpValue& result);
void FnEpoch(const Arguments& arguments, InterpValue& result);
void FnDay(const Arguments& arguments, InterpValue& result);

// DATE$ = text and TIME$ = text, the scan position before the "=".
void StmtDateAssign();
void StmtTimeAssign();

} // namespace host
