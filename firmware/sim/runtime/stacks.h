// The firmware thread's two stacks. Which of them holds the stack pointer tells who is running: the firmware, its
// interrupt work, or neither. That needs no flag that a long jump could leave stale.
#pragma once

#include <cstdint>
#include <span>

namespace fw {

std::span<uint8_t> FirmwareStack();
std::span<uint8_t> InterruptStack();

bool IsOnFirmwareStack(uintptr_t address);
bool IsOnInterruptStack(uintptr_t address);

// Makes an overflow of either stack a fault, where it would otherwise overwrite the library's data.
void GuardStacks();
// Makes the guards ordinary memory again, for whoever reads the library's data once the firmware has stopped.
void UnguardStacks();

} // namespace fw
