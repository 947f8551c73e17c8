/*
 * Each stack sits in static storage directly above its own guard area, and the range test in
 * GuardedStack answers whether an address lies on it. GuardStacks and UnguardStacks only switch
 * the guards. The two questions about who is running pass their own frame address to that test, so
 * there is no state to keep in step.
 */
#include "firmware/sim/runtime/stacks.h"

#include "firmware/sim/runtime/kept.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/sim/runtime/reboot.h"
#include "firmware/sim/runtime/tick.h"
#include "platform/fixed_memory.h"

namespace fw {
namespace {

constexpr size_t kGuardSize = 256 << 10;
constexpr size_t kInterruptStackSize = 256 << 10;
constexpr size_t kBelowStackLimit = 2 << 10;

template <size_t kSize>
struct alignas(4096) GuardedStack {
    // Stacks grow downwards, so an overflow leaves the low end of area and lands here; the guard
    // must stay the first member.
    uint8_t guard[kGuardSize];
    uint8_t area[kSize];

    // One unsigned subtraction checks both ends: an address below area wraps to a huge number, and
    // area + kSize gives kSize, so both fail.
    bool Holds(uintptr_t address) const { return address - reinterpret_cast<uintptr_t>(area) < kSize; }
};

QLN_KEPT_ZEROED GuardedStack<kFirmwareStackSize> firmware_stack;
QLN_KEPT_ZEROED GuardedStack<kInterruptStackSize> interrupt_stack;

} // namespace

std::span<uint8_t> FirmwareStack()
{
    return firmware_stack.area;
}
std::span<uint8_t> InterruptStack()
{
    return interrupt_stack.area;
}

bool IsOnFirmwareStack(uintptr_t address)
{
    return firmware_stack.Holds(address);
}
bool IsOnInterruptStack(uintptr_t address)
{
    return interrupt_stack.Holds(address);
}

void GuardStacks()
{
    platform::MakeGuardPages(firmware_stack.guard, kGuardSize);
    platform::MakeGuardPages(interrupt_stack.guard, kGuardSize);
    // The firmware paints its whole stack at every boot.
    platform::PreferLargePages(firmware_stack.area, kFirmwareStackSize);
}

void UnguardStacks()
{
    platform::RemoveGuardPages(firmware_stack.guard, kGuardSize);
    platform::RemoveGuardPages(interrupt_stack.guard, kGuardSize);
}

uint8_t* StackAreaStart()
{
    return firmware_stack.area;
}
uint8_t* StackLimit()
{
    return firmware_stack.area + kBelowStackLimit;
}
uint8_t* StackTop()
{
    return firmware_stack.area + kFirmwareStackSize;
}

bool OnFirmwareThread()
{
    // False on a thread with another stack, and also in interrupt work, which has its own.
    return IsOnFirmwareStack(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
}
bool InInterruptWork()
{
    return IsOnInterruptStack(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
}

} // namespace fw
