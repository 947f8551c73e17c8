// The memory that a program on the host interpreter may take.
//
// A board stops a program at the end of its few hundred kilobytes; a PC would let it grow until the system killed
// the whole desktop program, with the editor's unsaved text. So each run gets a budget: half of the memory that the
// PC had available when the run started (QLN_MEMORY_BUDGET_MB in the environment sets another, for tests), counted as
// the growth of the process's heap since then. Past it the statement that grows a string, an array or a structure
// raises "Not enough memory", as one allocation too large does.
//
// Measuring the heap walks the allocator's lists, so the growth points only add up what they ask for, and the heap
// is measured once that sum reaches half of the room that was left at the last measurement (never less than
// kSmallestMeasureStep): far from the budget that is seldom, and near it often enough that a run overshoots it by at
// most that step. All of it is on the interpreter's thread.
#pragma once

#include <cstddef>

namespace host {

inline constexpr size_t kSmallestMeasureStep = size_t{4} << 20;

// What the program may still ask for before the heap is measured again.
inline size_t g_MemoryAskLeft = kSmallestMeasureStep;

// Measures, raising "Not enough memory" when the run is past its budget. False then.
[[nodiscard]] bool MeasureRunMemory();

// Call where a string, an array or a structure of the program is about to take `bytes` more. False, with the error
// raised, once the run's memory has gone past its budget.
[[nodiscard, gnu::always_inline]] inline bool ChargeRunMemory(size_t bytes)
{
    if (bytes < g_MemoryAskLeft) [[likely]] {
        g_MemoryAskLeft -= bytes;
        return true;
    }
    return MeasureRunMemory();
}

// At the start of a run, with the previous run's variables gone: takes the heap's present size as the run's zero
// and works out the budget.
void StartRunMemoryBudget();

} // namespace host
