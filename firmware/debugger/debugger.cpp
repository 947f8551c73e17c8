#include "firmware/debugger/debugger.h"

#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/line_index.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/sim/core_api.h"
#include "firmware/debugger/live_values.h"
#include "firmware/debugger/variable_history.h"
#include "firmware/debugger/watches.h"
#include "firmware/sim/runtime/boot_loop.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/reboot.h"

#include <climits>

namespace fw {

constinit std::atomic<bool> qln_dbg_on = false;

namespace {

constexpr int kHistoryLines = 1024;
constexpr int kLastBreakpointLine = 65535;
constexpr int kNoPause = -1;
constexpr int kAnyDepth = INT_MAX;

// Following the variables costs more than a short line does. While nothing is set that could stop the program they
// are followed for only this many lines in each millisecond, which are all the lines of a program that mostly waits.
constexpr int kFollowedLinesPerTick = 48;

struct KnownLine {
    Text start;
    int number;
};

constinit Text s_dbg_hist[kHistoryLines] = {};
constinit int64_t s_dbg_hist_n = 0;
constinit KnownLine s_dbg_cache[4096] = {};

constinit std::atomic<bool> s_dbg_bp[kLastBreakpointLine + 1] = {};
constinit std::atomic<int> s_dbg_bp_count = 0;
constinit std::atomic<int> s_dbg_depth = kNoPause; // the next line that runs at this call depth or above it pauses
constinit std::atomic<int> s_dbg_paused_line = 0;  // the firmware stays parked until the host clears it
constinit std::atomic<int> s_lines_to_follow = 0;

[[gnu::always_inline]] inline bool MayStop()
{
    return s_dbg_depth.load(std::memory_order_relaxed) != kNoPause ||
           s_dbg_bp_count.load(std::memory_order_relaxed) != 0 || HasWatches();
}

int CachedLineNumber(Text line)
{
    KnownLine& known = s_dbg_cache[(reinterpret_cast<uintptr_t>(line) / 2 * 0x9E3779B1) % std::size(s_dbg_cache)];
    if (known.start != line)
        known = {line, OwnLineNumber(line)};
    return known.number;
}

// Any position in a line gives its number; one outside the program gives 0.
int LineNumberAt(Text position)
{
    return position && InProgramMemory(position) ? CountLines(position + 1) : 0;
}

void Record(Text line)
{
    s_dbg_hist[static_cast<uint64_t>(s_dbg_hist_n++) % kHistoryLines] = line;
}

void Park(int line_number)
{
    s_dbg_depth = kNoPause;
    s_dbg_paused_line = line_number;
    while (s_dbg_paused_line != 0) {
        host_check_reset();
        host_idle();
    }
}

[[gnu::noinline]] void FollowLine(Text line)
{
    FollowVariables(s_dbg_hist_n);
    ServeLiveRequests();
    const bool watch_fired = TestWatches();
    Record(line);
    if (!MayStop())
        return;
    const int number = CachedLineNumber(line);
    if (watch_fired || gosubindex <= s_dbg_depth || (number <= kLastBreakpointLine && s_dbg_bp[number]))
        Park(number);
}

// The depth is set first, so that the released firmware cannot run a line without seeing it.
void Release(int pause_depth)
{
    qln_dbg_on = true;
    s_dbg_depth = pause_depth;
    s_dbg_paused_line = 0;
}

const TickStep kFollowAgain{TickStage::DebuggerLines, [](uint64_t) { s_lines_to_follow = kFollowedLinesPerTick; }};

} // namespace

void qln_line_hook(Text line, Text statement)
{
    if (AtStatementEnd(statement))
        return;
    // Every line that runs costs this much of the debugger, so a line that it only records takes the fewest tests.
    const int lines_to_follow = s_lines_to_follow.load(std::memory_order_relaxed);
    if (lines_to_follow == 0) {
        if (!MayStop()) [[likely]]
            return Record(line);
    } else {
        s_lines_to_follow.store(lines_to_follow - 1, std::memory_order_relaxed);
    }
    FollowLine(line);
}

bool IsFirmwareAtRest()
{
    return qln_dbg_paused() != 0 || qln_at_prompt();
}

int64_t RecordedLineCount()
{
    return s_dbg_hist_n;
}

} // namespace fw

using namespace fw;

int qln_dbg_break(int line, int on)
{
    qln_dbg_on = true;
    if (line >= 1 && line <= kLastBreakpointLine && s_dbg_bp[line].exchange(on != 0) != (on != 0))
        s_dbg_bp_count += on ? 1 : -1;
    return s_dbg_bp_count;
}

void qln_dbg_break_clear()
{
    qln_dbg_on = true;
    for (int line = 1; line <= kLastBreakpointLine && s_dbg_bp_count != 0; ++line)
        qln_dbg_break(line, false);
}

void qln_dbg_pause()
{
    qln_dbg_on = true;
    s_dbg_depth = kAnyDepth;
}

void qln_dbg_go()
{
    Release(kNoPause);
}

void qln_dbg_step()
{
    Release(kAnyDepth);
}

int qln_dbg_step_over()
{
    const int depth = gosubindex;
    Release(depth);
    return depth;
}

void qln_dbg_reset()
{
    ForgetVariableHistory();
    ForgetLiveValues();
    std::ranges::fill(s_dbg_cache, KnownLine{});
    s_dbg_hist_n = 0;
    s_lines_to_follow = kFollowedLinesPerTick;
    Release(kNoPause);
}

int qln_dbg_paused()
{
    return FirmwareIsRunning() && !RebootOrStopPending() ? s_dbg_paused_line.load() : 0;
}

int qln_dbg_line()
{
    const int paused_line = qln_dbg_paused();
    return paused_line != 0 ? paused_line : LineNumberAt(CurrentLinePtr);
}

int qln_dbg_history(int* lines, int max)
{
    if (!lines || qln_dbg_paused() == 0)
        return 0;
    const int count = static_cast<int>(std::min<int64_t>({s_dbg_hist_n, kHistoryLines, std::max(max, 0)}));
    for (int back = 0; back < count; ++back)
        lines[back] = CachedLineNumber(s_dbg_hist[(s_dbg_hist_n - 1 - back) % kHistoryLines]);
    return count;
}

int qln_dbg_calls(int* lines, int max)
{
    if (!lines || qln_dbg_paused() == 0)
        return 0;
    const int count = std::clamp(max, 0, gosubindex);
    for (int level = 0; level < count; ++level)
        lines[level] = LineNumberAt(errorstack[gosubindex - 1 - level]);
    return count;
}
