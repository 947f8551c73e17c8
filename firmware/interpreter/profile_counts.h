// The points at which OPTION PROFILING counts the interpreter's work. The profiler (system/profiler/profiler.h) owns
// and defines the counters and the timed frames; the interpreter only counts.
//
// The counters are heap blocks that exist only while profiling is on, so each counting point costs one test of a null
// pointer otherwise.
#pragma once

#include <cstdint>

#pragma GCC visibility push(hidden)

namespace fw {

inline constexpr int kProfiledCommands = 1024;
inline constexpr int kProfiledRoutines = 512;

extern int g_option_profiling;
extern uint32_t* g_perf_cmdcount;      // by command row
extern uint32_t* g_perf_subcall_count; // by SUB or FUNCTION number
extern uint64_t* g_perf_subtime_us;    // including the routines that it called
extern uint64_t* g_perf_subexcl_us;    // itself alone
extern uint32_t g_perf_usercmd_count;  // statements that called a SUB by its name
extern uint32_t g_perf_findvar_calls;
extern uint32_t g_perf_findvar_locals;
extern uint32_t g_perf_findvar_globals;

[[gnu::noinline, gnu::cold]] inline void CountProfiledCommand(int row)
{
    if (row < kProfiledCommands)
        ++g_perf_cmdcount[row];
}

// Out of line, so that a statement takes one test of the counters, whatever the compiler would test first.
inline void CountCommand(int row)
{
    if (g_perf_cmdcount) [[unlikely]]
        CountProfiledCommand(row);
}
void CountUserCommand(int routine); // a SUB called by its name
void CountInterruptCall(const uint8_t* sub);

// Each call frame, whatever pushed it, opens one of these, and popping it closes it. The SUB times come from here.
// Without a profile they cost a test.
void EnterTimedFrame(int routine);
void LeaveTimedFrame();
inline void EnterLocalFrame(int routine) // -1 for a GOSUB or an interrupt; counts a call of a routine
{
    if (g_perf_subtime_us) [[unlikely]]
        EnterTimedFrame(routine);
}
inline void LeaveLocalFrame()
{
    if (g_perf_subtime_us) [[unlikely]]
        LeaveTimedFrame();
}

} // namespace fw

#pragma GCC visibility pop
