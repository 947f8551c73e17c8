// OPTION PROFILING: how often each command and each SUB runs, how long the SUBs take and, with SAMPLE, where the
// program spends its time.
//
// The counters are heap blocks that exist only while profiling is on, so each counting point costs one test of a null
// pointer otherwise. Everything is counted on the firmware thread except the samples, which the 1 ms tick takes.
#pragma once

#include <cstdint>

#include "firmware/interpreter/profile_counts.h"

#pragma GCC visibility push(hidden)

namespace fw {

// The counters themselves and the counting points are declared where the interpreter counts, in profile_counts.h.
extern uint64_t g_perf_start_us;

// One program counter and one program line a tick, counted in open-addressed tables of `g_pcs_size` pairs.
struct PcsSlot {
    uint32_t key;
    uint32_t count; // 0 in a free slot
};
extern int g_pcs_size;
extern PcsSlot* g_pcs_pc;
extern PcsSlot* g_pcs_line;
extern uint32_t g_pcs_samples;
extern uint32_t g_pcs_dropped;
extern uint32_t g_pcs_dropped_line;

void ProfilingAlloc(); // makes the counters if need be, and zeroes them
void ProfilingFree();  // and switches profiling off
void PcsStart(int size);
void PcsStop();
void PcsFree();

// Takes a sample of the program counter that the tick interrupted and of the running line. Tick thread.
void PcsSample(uintptr_t program_counter);
// Counts a key into a table; false when it found no slot within its probe limit.
bool PcsCount(PcsSlot* table, int size, uint32_t key);

// OPTION PROFILING ON [, SAMPLE size] and OFF; the size is 0 for no sampling.
void StartProfiling(uint32_t sample_buffer_size);
void StopProfiling();
void ResetPerfCounters();  // at RUN
void PrintProfileReport(); // at END, when profiling is on

} // namespace fw

#pragma GCC visibility pop
