#include "firmware/sim/runtime/tick.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "firmware/sim/runtime/boot_loop.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/stacks.h"
#include "platform/preemption.h"

namespace fw {
namespace {

// A longer stall (a suspended process, a debugger) is not replayed.
constexpr int kMaxRoundsCaughtUp = 51;

std::atomic<int> g_irq_off = 0;
int rounds_owed = 0;
uint64_t last_round_at = 0;
void (*follow_up)() = nullptr;
std::atomic<uintptr_t> interrupted_instruction = 0;
uint32_t follow_up_delay_us = 0;

// Each round that comes late is given the time at which it was due, so that timers lose no counts on a busy PC.
void RunRounds(int rounds)
{
    const uint64_t now = host_time_us();
    for (int later = rounds > kMaxRoundsCaughtUp ? 0 : rounds - 1; later >= 0 && !RebootOrStopPending(); --later) {
        const uint64_t lateness = std::min<uint64_t>(later * kTickPeriodUs, now);
        last_round_at = std::max(last_round_at, now - lateness);
        hw_irq_tick(last_round_at);
    }
}

void OnPeriod(int periods)
{
    if (g_irq_off > 0) {
        // The firmware's own masking loses ticks, as on the chip; the layer's short sections only postpone them.
        if (!ChipTimeIsFrozen())
            rounds_owed += periods;
        return;
    }
    follow_up = nullptr;
    RunRounds(periods + std::exchange(rounds_owed, 0));
    if (follow_up)
        platform::InterruptOnceAfter(follow_up_delay_us);
}

} // namespace

void host_irq_disable()
{
    ++g_irq_off;
}

void host_irq_enable()
{
    if (g_irq_off > 0)
        --g_irq_off;
}

bool InterruptsHeldOff()
{
    return g_irq_off > 0;
}

void FollowTickWith(void (*work)(), uint32_t us)
{
    follow_up = work;
    follow_up_delay_us = us;
}

uintptr_t InterruptedInstruction()
{
    return interrupted_instruction.load(std::memory_order_relaxed);
}

void hw_irq_tick(uint64_t now)
{
    TickStep::RunAll(now);
}

void OnTickInterruption(const platform::Interruption& interruption)
{
    if (!FirmwareIsRunning())
        return;
    if (RebootOrStopPending())
        return EnforceOverdueRequest(interruption.instruction_pointer);
    // Interrupt work that takes longer than a period is not interrupted by more of itself.
    if (IsOnInterruptStack(interruption.stack_pointer))
        return;

    interrupted_instruction.store(interruption.instruction_pointer, std::memory_order_relaxed);
    InterruptWorkBegins();
    if (interruption.source == platform::Interruption::Source::Periodic)
        OnPeriod(interruption.periods);
    else if (follow_up && g_irq_off == 0)
        std::exchange(follow_up, nullptr)();
    InterruptWorkEnds();
}

} // namespace fw
