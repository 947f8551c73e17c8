// The two UARTs (0 and 1). Data passes through uart_hw(), which the simulation fills before it calls the firmware's
// interrupt handler and reads afterwards.
#pragma once

#include <cstdint>

#include "firmware/sim/chip/registers.h"

namespace fw {

enum class UartParity { None, Even, Odd };

// Returns the rate.
uint32_t uart_init(int uart, uint32_t baud);
inline void uart_deinit(int uart)
{
    uart_hw(uart).imsc = 0;
}
// The rate given to uart_init; 0 before that.
uint32_t UartBaudRate(int uart);

inline uint32_t uart_set_baudrate(int /*uart*/, uint32_t baud)
{
    return baud;
}
inline void uart_set_format(int /*uart*/, int /*data_bits*/, int /*stop_bits*/, UartParity) {}
inline void uart_set_fifo_enabled(int /*uart*/, bool /*on*/) {}

void uart_set_irq_enables(int uart, bool receive, bool transmit);
inline bool uart_is_readable(int uart)
{
    return !(uart_hw(uart).fr & UartRegisters::kRxEmpty);
}
inline bool uart_is_writable(int uart)
{
    return !(uart_hw(uart).fr & UartRegisters::kTxFull);
}
// Takes the byte that waits, which leaves the receiver empty.
uint8_t uart_getc(int uart);
inline void uart_putc_raw(int uart, uint8_t byte)
{
    uart_hw(uart).dr = byte;
}

} // namespace fw
