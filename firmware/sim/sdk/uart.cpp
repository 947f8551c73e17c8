/*
 * Keeps the UART state that the firmware sees. The power-on hook marks both receivers and
 * transmitters empty, so uart_is_readable answers false until new data clears the flag. Baud rates
 * live beside the registers, for UartBaudRate to report.
 */
#include "firmware/sim/sdk/uart.h"

#include <array>
#include <atomic>

#include "firmware/sim/runtime/hooks.h"

namespace fw {
namespace {

constexpr int kUarts = 2;

constinit std::array<std::atomic<uint32_t>, kUarts> baud_rates{};

void PowerOn()
{
    for (int uart = 0; uart < kUarts; ++uart)
        uart_hw(uart).fr = UartRegisters::kRxEmpty | UartRegisters::kTxEmpty;
}

const LifecycleHook kPowerOn{Lifecycle::PowerOn, PowerOn};

} // namespace

uint32_t uart_init(int uart, uint32_t baud)
{
    baud_rates[uart] = baud;
    return baud;
}

uint32_t UartBaudRate(int uart)
{
    return baud_rates[uart];
}

void uart_set_irq_enables(int uart, bool receive, bool transmit)
{
    // Replaces the whole mask, so a false argument turns its interrupts off.
    uart_hw(uart).imsc = (receive ? UartRegisters::kRxInterrupt | UartRegisters::kRxTimeoutInterrupt : 0) |
                         (transmit ? UartRegisters::kTxInterrupt : 0);
}

uint8_t uart_getc(int uart)
{
    hw_set_bits(uart_hw(uart).fr, UartRegisters::kRxEmpty);
    return static_cast<uint8_t>(uart_hw(uart).dr);
}

} // namespace fw
