/*
 * Limits how much a run may grow the process's heap. StartRunMemoryBudget records the heap size
 * and chooses the budget; MeasureRunMemory compares the growth since then with it and sets how
 * much may be charged before the next measurement.
 */
#include "host/interpreter/core/memory_budget.h"

#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/run/hooks.h"
#include "platform/heap_use.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace host {
namespace {

// When the PC cannot say what it has available.
constexpr size_t kFallbackBudget = size_t{2} << 30;

constinit size_t g_heap_at_start = 0;
constinit size_t g_budget = kFallbackBudget;
constinit bool g_started = false; // a line typed before any run has started counts from the first measure

size_t BudgetFromEnvironment()
{
    const char* value = std::getenv("QLN_MEMORY_BUDGET_MB");
    size_t megabytes = 0;
    if (value) {
        const std::string_view text(value);
        // A missing or non-numeric value leaves 0, which StartRunMemoryBudget takes as no
        // override.
        std::from_chars(text.data(), text.data() + text.size(), megabytes);
    }
    return megabytes << 20;
}

void SetNextMeasure(size_t used)
{
    // The test prevents unsigned wrap-around past the budget. With 100 MiB allowed and 40 used,
    // the next measurement comes after 30 more.
    const size_t room = g_budget > used ? g_budget - used : 0;
    g_MemoryAskLeft = std::max(room / 2, kSmallestMeasureStep);
}

const RunReset kReset{StartRunMemoryBudget, ResetTime::RunStart};

} // namespace

void StartRunMemoryBudget()
{
    g_heap_at_start = platform::HeapBytesInUse();
    const size_t available = platform::AvailableMemoryBytes();
    const size_t chosen = BudgetFromEnvironment();
    g_budget = chosen != 0 ? chosen : available != 0 ? available / 2 : kFallbackBudget;
    g_started = true;
    SetNextMeasure(0);
}

bool MeasureRunMemory()
{
    if (!g_started)
        StartRunMemoryBudget();
    const size_t heap = platform::HeapBytesInUse();
    const size_t used = heap > g_heap_at_start ? heap - g_heap_at_start : 0;
    // Set before the check, so the allowance is renewed even when the error is raised.
    SetNextMeasure(used);
    return Require(used <= g_budget, kNotEnoughMemory);
}

} // namespace host
