/*
 * Gathers the figures behind OPTION PROFILING and prints them as a report. StartProfiling makes
 * zeroed heap blocks; while the program runs, the counting functions and the pair of timed-frame
 * functions add to them, and the tick adds samples to two hash tables through PcsSample.
 * PrintProfileReport ranks what was gathered, and ProfilingFree gives the blocks back. Open calls
 * are timed in `frames`, indexed by `gosubindex`, so EnterTimedFrame belongs after the push of a
 * call and LeaveTimedFrame before its pop.
 */
#include "firmware/system/profiler/profiler.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/line_index.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/tick.h"
#include "firmware/sim/sdk/alarm.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/console/console.h"
#include "firmware/system/console/listing.h"

namespace fw {

constinit int g_option_profiling = 0;
// These four blocks are made and freed together, so a test of the first stands for all of them.
constinit uint32_t* g_perf_cmdcount = nullptr;
constinit uint32_t* g_perf_subcall_count = nullptr;
constinit uint64_t* g_perf_subtime_us = nullptr;
constinit uint64_t* g_perf_subexcl_us = nullptr;
constinit uint32_t g_perf_usercmd_count = 0;
constinit uint32_t g_perf_findvar_calls = 0;
constinit uint32_t g_perf_findvar_locals = 0;
constinit uint32_t g_perf_findvar_globals = 0;
constinit uint64_t g_perf_start_us = 0;

// A power of two while the tables exist, because PcsCount masks with size - 1, and 0 without them.
// The option rounds its argument up accordingly: 3000 becomes 4096.
constinit int g_pcs_size = 0;
constinit PcsSlot* g_pcs_pc = nullptr;
constinit PcsSlot* g_pcs_line = nullptr;
constinit uint32_t g_pcs_samples = 0;
constinit uint32_t g_pcs_dropped = 0;
constinit uint32_t g_pcs_dropped_line = 0;

namespace {

constexpr int kProbeLimit = 32;
constexpr int kReportedRows = 20;     // of each kind, the busiest first
constexpr size_t kReportedLines = 40; // of the sampled program lines

// The claimed alarm's number, or -1 when sampling is off. PcsStop goes by it, so a second stop
// does nothing.
constinit int pcs_alarm = -1;
// Written by the firmware thread and read by the tick, hence volatile.
constinit volatile bool pcs_running = false;

// The open call frames by depth (`gosubindex` once the frame is pushed), for the SUB times.
struct LocalFrame {
    uint64_t entered_us;
    uint64_t child_us; // spent in the routines that it called
    int routine;
};
// Entry 0 stands for the program outside any call and just collects the time of the outermost
// calls.
constinit std::array<LocalFrame, kCallStackSize + 1> frames = {};

// Takes the pointer by reference to null it: the counting points read null as "profiling is off",
// and freeing twice does no harm.
template <typename T>
void FreeBlock(T*& block)
{
    if (block)
        FreeMemory(block);
    block = nullptr;
}

void TakeSample(uint64_t)
{
    if (pcs_running)
        PcsSample(InterruptedInstruction());
}
const TickStep kSampler{TickStage::Profiler, TakeSample};

std::string_view RoutineName(int routine)
{
    return NameAt(SkipSpaces(subfun[routine] + kCommandTokenSize));
}

// The indexes of the `count` largest values, largest first, leaving out zeros.
template <typename T>
int Busiest(const T* values, int size, std::array<int, kReportedRows>& rows)
{
    int found = 0;
    for (int i = 0; i < size; ++i) {
        if (!values[i])
            continue;
        // Insertion into a short sorted list: smaller entries move down until the place is found,
        // and in a full list the last one falls out. The values 5, 0, 9, 5 give the rows 2, 0, 3;
        // equal values keep the order of their indexes.
        int place = std::min(found, kReportedRows - 1);
        if (found == kReportedRows && values[rows[place]] >= values[i])
            continue;
        while (place > 0 && values[rows[place - 1]] < values[i]) {
            rows[place] = rows[place - 1];
            --place;
        }
        rows[place] = i;
        found = std::min(found + 1, kReportedRows);
    }
    return found;
}

// One line of the report, paused a screen at a time as LIST is.
template <typename... Values>
void ReportLine(int* rows, const char* format, Values... values)
{
    char line[160];
    std::snprintf(line, sizeof line, format, values...);
    perf_print(line, rows);
}

// Rounds down, and gives 0 for an empty whole. The product needs 64 bits, as part * 100 passes 32
// bits from 42,949,673 on.
unsigned Percent(uint32_t part, uint32_t whole)
{
    return whole ? static_cast<unsigned>(uint64_t{part} * 100 / whole) : 0;
}

void ReportTotals(int* rows)
{
    uint64_t statements = g_perf_usercmd_count;
    for (int row = 0; row < kProfiledCommands; ++row)
        statements += g_perf_cmdcount[row];
    // The percentages are shares of the lookups counted as local or global, not of all calls.
    // Rounding down can make them add up to 99, as 1 and 2 of 3 give 33 and 66.
    const uint32_t found = g_perf_findvar_locals + g_perf_findvar_globals;
    ReportLine(rows,
               "\r\n[PERF] elapsed=%llu us  statements=%llu  findvar=%u (locals=%u [%u%%] globals=%u [%u%%])  "
               "user_subs=%u  local_peak=%d/%d\r\n",
               static_cast<unsigned long long>(time_us_64() - g_perf_start_us),
               static_cast<unsigned long long>(statements), g_perf_findvar_calls, g_perf_findvar_locals,
               Percent(g_perf_findvar_locals, found), g_perf_findvar_globals, Percent(g_perf_findvar_globals, found),
               g_perf_usercmd_count, g_localpeak, maxlocalvars);
}

void ReportCommands(int* rows)
{
    std::array<int, kReportedRows> busiest{};
    const int count = Busiest(g_perf_cmdcount, kProfiledCommands, busiest);
    perf_print("[PERF] top commands by dispatch count:\r\n", rows);
    for (int i = 0; i < count; ++i) {
        const int row = busiest[i];
        // The counters may have a row past the end of the command table, which has no name to
        // print.
        ReportLine(rows, "  %10u  %s\r\n", g_perf_cmdcount[row], row < kCommandCount ? commandtbl[row].name : "");
        // Clears what was printed, so ReportTotals, which sums these counts, has to run before
        // this function.
        g_perf_cmdcount[row] = 0;
    }
}

// In temporary memory, which the statement's end gives back: an owning string could not outlive an error's long jump.
const char* RoutineLabel(int routine)
{
    return subfun[routine] ? TempCString(RoutineName(routine)) : "(unknown)";
}

void ReportRoutines(int* rows)
{
    std::array<int, kReportedRows> busiest{};
    // Asks only whether anything was called; the rows are overwritten by the next ranking.
    if (Busiest(g_perf_subcall_count, kProfiledRoutines, busiest) == 0)
        return;
    const int timed = Busiest(g_perf_subexcl_us, kProfiledRoutines, busiest);
    perf_print("[PERF] top SUBs by exclusive (self) time:\r\n", rows);
    perf_print("       self_us    incl_us     calls   self_us/call  name\r\n", rows);
    for (int i = 0; i < timed; ++i) {
        const int routine = busiest[i];
        // Can be 0 although there is time to show: ProfilingAlloc zeroes the counts but leaves
        // open frames alone, and their time is added when they end. The division below allows for
        // that.
        const uint32_t calls = g_perf_subcall_count[routine];
        const uint64_t self = g_perf_subexcl_us[routine];
        ReportLine(rows, "  %12llu  %10llu  %8u  %12llu  %s\r\n", static_cast<unsigned long long>(self),
                   static_cast<unsigned long long>(g_perf_subtime_us[routine]), calls,
                   static_cast<unsigned long long>(calls ? self / calls : 0), RoutineLabel(routine));
    }
    const int called = Busiest(g_perf_subcall_count, kProfiledRoutines, busiest);
    perf_print("[PERF] top SUBs by call count:\r\n", rows);
    for (int i = 0; i < called; ++i)
        ReportLine(rows, "  %10u  %s\r\n", g_perf_subcall_count[busiest[i]], RoutineLabel(busiest[i]));
}

// The used slots of a sample table, most counted first.
std::span<int> SortedSlots(const PcsSlot* table)
{
    // Sized for a completely full table. The span returned points into this temporary memory, so
    // it must not be kept beyond the statement.
    int* order = static_cast<int*>(GetTempMemory(g_pcs_size * static_cast<int>(sizeof(int))));
    int used = 0;
    for (int i = 0; i < g_pcs_size; ++i) {
        if (table[i].count)
            order[used++] = i;
    }
    // Sorts slot numbers and leaves the table as it is, since moving a slot would break the
    // probing of PcsCount. The counts must not change meanwhile.
    std::stable_sort(order, order + used, [&](int a, int b) { return table[a].count > table[b].count; });
    return {order, static_cast<size_t>(used)};
}

void ReportSamples(int* rows)
{
    if (!g_pcs_pc || !g_pcs_line || g_pcs_samples == 0)
        return;
    const std::span<int> addresses = SortedSlots(g_pcs_pc);
    ReportLine(rows, "[PCS] samples=%u dropped=%u dropped_line=%u entries=%u\r\n", g_pcs_samples, g_pcs_dropped,
               g_pcs_dropped_line, static_cast<unsigned>(addresses.size()));
    for (const int slot : addresses)
        ReportLine(rows, "[PCS] %08x %u\r\n", g_pcs_pc[slot].key, g_pcs_pc[slot].count);
    const std::span<int> lines = SortedSlots(g_pcs_line);
    for (size_t i = 0; i < lines.size() && i < kReportedLines; ++i) {
        const PcsSlot& sampled = g_pcs_line[lines[i]];
        // The key is the line pointer cut to 32 bits by PcsSample, so the way back works only for
        // program text at addresses that fit in 32 bits. A key that belongs to no line is reported
        // as -1.
        const Text line = LineOf(reinterpret_cast<Text>(static_cast<uintptr_t>(sampled.key)));
        ReportLine(rows, "[PCSLINE] %d %u\r\n", line ? OwnLineNumber(line) : -1, sampled.count);
    }
}

} // namespace

bool PcsCount(PcsSlot* table, int size, uint32_t key)
{
    // Multiplying spreads neighbouring addresses over the table; the shift drops the lowest eight
    // bits of the product before the mask picks a slot.
    const uint32_t hash = (key * 0x9E3779B1u) >> 8;
    for (int probe = 0; probe < kProbeLimit; ++probe) {
        // Probing is linear and wraps: with 256 slots, 255 is followed by 0. The limit bounds the
        // time spent in the tick, so a key can be refused while the table still has room
        // elsewhere.
        PcsSlot& slot = table[(hash + probe) & (size - 1)];
        // A free slot ends the search, because slots are never freed singly and the key would have
        // been put here. The count marks it as free, not the key, so 0 is a valid key.
        if (slot.count == 0) {
            slot.key = key;
            slot.count = 1;
            return true;
        }
        if (slot.key == key) {
            ++slot.count;
            return true;
        }
    }
    return false;
}

void PcsSample(uintptr_t program_counter)
{
    if (!g_pcs_pc || !g_pcs_line)
        return;
    // Counted even if a table refuses the key, so for each table the sum of its counts plus its
    // dropped number equals the samples.
    ++g_pcs_samples;
    // Clearing bit 0 makes 0x1001 and 0x1000 the same entry.
    if (!PcsCount(g_pcs_pc, g_pcs_size, static_cast<uint32_t>(program_counter & ~uintptr_t{1})))
        ++g_pcs_dropped;
    if (!PcsCount(g_pcs_line, g_pcs_size, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(CurrentLinePtr))))
        ++g_pcs_dropped_line;
}

void ProfilingAlloc()
{
    // Blocks that exist already are reused, so starting again or a new RUN only zeroes them.
    if (!g_perf_cmdcount) {
        g_perf_cmdcount = static_cast<uint32_t*>(GetMemory(kProfiledCommands * sizeof(uint32_t)));
        g_perf_subcall_count = static_cast<uint32_t*>(GetMemory(kProfiledRoutines * sizeof(uint32_t)));
        g_perf_subtime_us = static_cast<uint64_t*>(GetMemory(kProfiledRoutines * sizeof(uint64_t)));
        g_perf_subexcl_us = static_cast<uint64_t*>(GetMemory(kProfiledRoutines * sizeof(uint64_t)));
    }
    std::memset(g_perf_cmdcount, 0, kProfiledCommands * sizeof(uint32_t));
    std::memset(g_perf_subcall_count, 0, kProfiledRoutines * sizeof(uint32_t));
    std::memset(g_perf_subtime_us, 0, kProfiledRoutines * sizeof(uint64_t));
    std::memset(g_perf_subexcl_us, 0, kProfiledRoutines * sizeof(uint64_t));
    g_perf_usercmd_count = g_perf_findvar_calls = g_perf_findvar_locals = g_perf_findvar_globals = 0;
    g_perf_start_us = time_us_64();
    if (g_pcs_pc) {
        std::memset(g_pcs_pc, 0, g_pcs_size * sizeof(PcsSlot));
        std::memset(g_pcs_line, 0, g_pcs_size * sizeof(PcsSlot));
        g_pcs_samples = g_pcs_dropped = g_pcs_dropped_line = 0;
    }
}

void PcsStop()
{
    if (pcs_alarm < 0)
        return;
    pcs_running = false;
    hardware_alarm_unclaim(pcs_alarm);
    pcs_alarm = -1;
}

void PcsFree()
{
    // Sampling must be off before the tables go, as the tick writes into them.
    PcsStop();
    FreeBlock(g_pcs_pc);
    FreeBlock(g_pcs_line);
    g_pcs_size = 0;
}

void PcsStart(int size)
{
    PcsFree();
    g_pcs_size = size;
    g_pcs_pc = static_cast<PcsSlot*>(GetMemory(size * sizeof(PcsSlot)));
    g_pcs_line = static_cast<PcsSlot*>(GetMemory(size * sizeof(PcsSlot)));
    g_pcs_samples = g_pcs_dropped = g_pcs_dropped_line = 0;
    // With false the claim returns -1 when no alarm is left, instead of panicking.
    pcs_alarm = hardware_alarm_claim_unused(false);
    if (pcs_alarm < 0) {
        // Comes before error(), which does not return, so that no tables stay behind without
        // sampling.
        PcsFree();
        error("No spare timer alarm for SAMPLE");
    }
    // The chip would take a sample every 97 us; the simulated one takes one at each millisecond tick.
    pcs_running = true;
}

void ProfilingFree()
{
    PcsFree();
    FreeBlock(g_perf_cmdcount);
    FreeBlock(g_perf_subcall_count);
    FreeBlock(g_perf_subtime_us);
    FreeBlock(g_perf_subexcl_us);
    g_option_profiling = 0;
}

void StartProfiling(uint32_t sample_buffer_size)
{
    ProfilingAlloc();
    g_option_profiling = 1;
    // Last, because PcsStart can leave through error(); the plain counters are running by then.
    if (sample_buffer_size)
        PcsStart(static_cast<int>(sample_buffer_size));
}

void StopProfiling()
{
    ProfilingFree();
}

void ResetPerfCounters()
{
    // Without this test, each RUN would allocate the counters even with profiling off.
    if (g_option_profiling)
        ProfilingAlloc();
}

void CountUserCommand(int routine)
{
    if (!g_option_profiling)
        return;
    ++g_perf_usercmd_count;
    (void)routine; // its call is counted when its frame opens
}

void CountInterruptCall(const uint8_t* sub)
{
    if (!g_perf_subcall_count)
        return;
    // The list of routines ends at its first null entry. A match raises the call count only; time
    // comes from the timed frames.
    for (int routine = 0; routine < kProfiledRoutines && subfun[routine]; ++routine) {
        if (subfun[routine] == sub) {
            ++g_perf_subcall_count[routine];
            return;
        }
    }
}

void EnterTimedFrame(int routine)
{
    // The counter block must exist, as it is not tested here. A frame with a routine number
    // outside the range is still timed, but counted for no routine.
    if (routine >= 0 && routine < kProfiledRoutines)
        ++g_perf_subcall_count[routine];
    frames[gosubindex] = {time_us_64(), 0, routine};
}

// Splits the time of the ending call. If A runs for 100 us and calls B for 30, B adds 30 to A's
// `child_us`, and A ends with 100 inclusive and 70 self. Recursion counts inclusive time at every
// level: an outer call of 100 around an inner one of 40 gives 140 inclusive, but 60 + 40 = 100
// self.
void LeaveTimedFrame()
{
    if (gosubindex <= 0)
        return;
    const LocalFrame& frame = frames[gosubindex];
    const uint64_t elapsed = time_us_64() - frame.entered_us;
    // An `entered_us` of 0 means that no entry was recorded at this depth, so there is no time to
    // credit.
    if (frame.routine >= 0 && frame.routine < kProfiledRoutines && frame.entered_us) {
        g_perf_subtime_us[frame.routine] += elapsed;
        // The comparison keeps the unsigned difference from wrapping round.
        g_perf_subexcl_us[frame.routine] += elapsed > frame.child_us ? elapsed - frame.child_us : 0;
    }
    frames[gosubindex - 1].child_us += elapsed;
    frames[gosubindex] = {};
}

void PrintProfileReport()
{
    if (!g_option_profiling || !g_perf_cmdcount)
        return;
    // Shared by all sections, so that the pauses follow the rows of the whole report.
    int rows = kFirstListingRow;
    ReportTotals(&rows);
    ReportCommands(&rows);
    ReportRoutines(&rows);
    // The tick must not change the counts while ReportSamples sorts by them.
    PcsStop();
    ReportSamples(&rows);
}

} // namespace fw
