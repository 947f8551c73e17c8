#include "firmware/system/profiler/profiler.h"

#include <algorithm>
#include <array>
#include <cstring>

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
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/tick.h"
#include "firmware/sim/sdk/alarm.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/console/console.h"

namespace fw {

constinit int g_option_profiling = 0;
constinit uint32_t* g_perf_cmdcount = nullptr;
constinit uint32_t* g_perf_subcall_count = nullptr;
constinit uint64_t* g_perf_subtime_us = nullptr;
constinit uint64_t* g_perf_subexcl_us = nullptr;
constinit uint32_t g_perf_usercmd_count = 0;
constinit uint32_t g_perf_findvar_calls = 0;
constinit uint32_t g_perf_findvar_locals = 0;
constinit uint32_t g_perf_findvar_globals = 0;
constinit uint64_t g_perf_start_us = 0;

constinit int g_pcs_size = 0;
constinit PcsSlot* g_pcs_pc = nullptr;
constinit PcsSlot* g_pcs_line = nullptr;
constinit uint32_t g_pcs_samples = 0;
constinit uint32_t g_pcs_dropped = 0;
constinit uint32_t g_pcs_dropped_line = 0;

namespace {

constexpr int kProbeLimit = 32;
constexpr int kReportedRows = 10; // of each kind, the busiest first

constinit int pcs_alarm = -1;
constinit volatile bool pcs_running = false;

// The open call frames by depth (`gosubindex` once the frame is pushed), for the SUB times.
struct LocalFrame {
    uint64_t entered_us;
    uint64_t child_us; // spent in the routines that it called
    int routine;
};
constinit std::array<LocalFrame, kCallStackSize + 1> frames = {};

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
const TickStep kSampler{TickStage::Alarms, TakeSample};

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

void ReportCommands()
{
    std::array<int, kReportedRows> rows{};
    const int count = Busiest(g_perf_cmdcount, std::min(kCommandCount, kProfiledCommands), rows);
    KXPrintString("Commands:\r\n");
    for (int i = 0; i < count; ++i)
        KXPrintf("  %-16s %10u\r\n", commandtbl[rows[i]].name, g_perf_cmdcount[rows[i]]);
}

void ReportRoutines()
{
    std::array<int, kReportedRows> rows{};
    const int count = Busiest(g_perf_subcall_count, kProfiledRoutines, rows);
    if (count == 0)
        return;
    KXPrintf("SUB and FUNCTION calls (%u by name):\r\n", g_perf_usercmd_count);
    KXPrintString("  name                  calls    total us     self us\r\n");
    for (int i = 0; i < count; ++i) {
        const int routine = rows[i];
        if (!subfun[routine])
            continue;
        const std::string_view name = RoutineName(routine);
        KXPrintf("  %-16.*s %10u %11llu %11llu\r\n", static_cast<int>(name.size()), name.data(),
                 g_perf_subcall_count[routine], static_cast<unsigned long long>(g_perf_subtime_us[routine]),
                 static_cast<unsigned long long>(g_perf_subexcl_us[routine]));
    }
}

void ReportSamples()
{
    if (!g_pcs_line || g_pcs_samples == 0)
        return;
    KXPrintf("Samples: %u, dropped %u\r\n", g_pcs_samples, g_pcs_dropped_line);
    // Copy the counts aside so that Busiest can rank them; the table is at most 65536 entries.
    auto* counts = static_cast<uint32_t*>(GetTempMemory(g_pcs_size * sizeof(uint32_t)));
    for (int i = 0; i < g_pcs_size; ++i)
        counts[i] = g_pcs_line[i].key ? g_pcs_line[i].count : 0;
    std::array<int, kReportedRows> rows{};
    const int count = Busiest(counts, g_pcs_size, rows);
    for (int i = 0; i < count; ++i) {
        const Text position = reinterpret_cast<Text>(static_cast<uintptr_t>(g_pcs_line[rows[i]].key));
        const Text line = LineOf(position);
        const uint32_t share = static_cast<uint32_t>(uint64_t{counts[rows[i]]} * 1000 / g_pcs_samples);
        if (line)
            KXPrintf("  line %-8d %3u.%u%%\r\n", OwnLineNumber(line), share / 10, share % 10);
        else
            KXPrintf("  outside the program %3u.%u%%\r\n", share / 10, share % 10);
    }
}

} // namespace

bool PcsCount(PcsSlot* table, int size, uint32_t key)
{
    const uint32_t hash = (key * 0x9E3779B1u) >> 8;
    for (int probe = 0; probe < kProbeLimit; ++probe) {
        PcsSlot& slot = table[(hash + probe) & (size - 1)];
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
    ++g_pcs_samples;
    if (!PcsCount(g_pcs_pc, g_pcs_size, static_cast<uint32_t>(program_counter & ~uintptr_t{1})))
        ++g_pcs_dropped;
    if (!PcsCount(g_pcs_line, g_pcs_size, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(CurrentLinePtr))))
        ++g_pcs_dropped_line;
}

void ProfilingAlloc()
{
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
    pcs_alarm = hardware_alarm_claim_unused(false);
    if (pcs_alarm < 0) {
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
    if (sample_buffer_size)
        PcsStart(static_cast<int>(sample_buffer_size));
}

void StopProfiling()
{
    ProfilingFree();
}

void ResetPerfCounters()
{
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
    for (int routine = 0; routine < kProfiledRoutines && subfun[routine]; ++routine) {
        if (subfun[routine] == sub) {
            ++g_perf_subcall_count[routine];
            return;
        }
    }
}

void EnterLocalFrame(int routine)
{
    if (!g_perf_subtime_us)
        return;
    if (routine >= 0 && routine < kProfiledRoutines)
        ++g_perf_subcall_count[routine];
    frames[gosubindex] = {time_us_64(), 0, routine};
}

void LeaveLocalFrame()
{
    if (!g_perf_subtime_us || gosubindex <= 0)
        return;
    const LocalFrame& frame = frames[gosubindex];
    const uint64_t elapsed = time_us_64() - frame.entered_us;
    if (frame.routine >= 0 && frame.routine < kProfiledRoutines && frame.entered_us) {
        g_perf_subtime_us[frame.routine] += elapsed;
        g_perf_subexcl_us[frame.routine] += elapsed > frame.child_us ? elapsed - frame.child_us : 0;
    }
    frames[gosubindex - 1].child_us += elapsed;
    frames[gosubindex] = {};
}

void PrintProfileReport()
{
    if (!g_option_profiling || !g_perf_cmdcount)
        return;
    PcsStop();
    const uint64_t elapsed = time_us_64() - g_perf_start_us;
    KXPrintf("\r\nProfile of %llu us\r\n", static_cast<unsigned long long>(elapsed));
    ReportCommands();
    ReportRoutines();
    ReportSamples();
}

} // namespace fw
