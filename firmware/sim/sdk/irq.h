// Interrupt masking and interrupt handlers.
#pragma once

#include <atomic>
#include <cstdint>

#include "firmware/sim/chip/registers.h"

namespace fw {

// Holds the interrupt work off and freezes chip time; the calls nest. Returns the status to restore.
uint32_t save_and_disable_interrupts();
// A status of 0 does nothing.
void restore_interrupts(uint32_t status);

inline constexpr int PWM_IRQ_WRAP_0 = ForChip(8, 4);
inline constexpr int PWM_IRQ_WRAP_1 = 9; // RP2350 only
inline constexpr int DMA_IRQ_0 = ForChip(10, 11);
inline constexpr int DMA_IRQ_1 = ForChip(11, 12);
inline constexpr int USBCTRL_IRQ = ForChip(14, 5);
inline constexpr int IO_IRQ_BANK0 = ForChip(21, 13);
inline constexpr int UART0_IRQ = ForChip(33, 20);
inline constexpr int UART1_IRQ = ForChip(34, 21);
inline constexpr int I2C0_IRQ = ForChip(36, 23);
inline constexpr int I2C1_IRQ = ForChip(37, 24);

using IrqHandler = void (*)();

void irq_set_exclusive_handler(int irq, IrqHandler handler);
void irq_set_enabled(int irq, bool on);

// For the simulated device that raises the interrupt. The handler is null until one is registered.
IrqHandler irq_get_exclusive_handler(int irq);
bool irq_is_enabled(int irq);

// The simulated chip has no priorities, pending flags or processor exceptions, and handlers stay registered.
inline void irq_remove_handler(int /*irq*/, IrqHandler) {}
inline void irq_set_pending(int /*irq*/) {}
inline void irq_set_priority(int /*irq*/, int /*priority*/) {}
inline IrqHandler exception_set_exclusive_handler(int /*exception*/, IrqHandler)
{
    return nullptr;
}

inline void __dmb()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
}
inline void __dsb()
{
    __dmb();
}

} // namespace fw
