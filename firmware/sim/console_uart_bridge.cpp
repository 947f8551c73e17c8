// The far end of the UART that carries the console. In the USB-host editions it is the host's console. In the others
// the host sits on the USB port and nothing is attached, but the UART must still send, or its writer would wait for
// ever.

#include "firmware/editions/edition.h"
#include "firmware/sim/runtime/console_rings.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/uart.h"

namespace fw {

namespace {

constexpr int kPassesPerTick = 64;

// Laid over the data register before the handler runs: a byte that the handler writes removes it.
constexpr uint32_t kUntouched = 0xAB00;

// The host sends far faster than a wire would, so a byte waits in the host's ring until the firmware has room for it.
bool HasByteForFirmware(const UartRegisters& uart)
{
    return kEdition.has_usb_host && (uart.imsc & UartRegisters::kRxInterrupt) && host_rx_available() > 0 &&
           ConsoleRxFree() > 0;
}

void RunHandler(UartRegisters& uart, IrqHandler handler, bool with_byte)
{
    char byte = 0;
    if (with_byte)
        host_rx_read(&byte, 1);
    uart.fr = UartRegisters::kTxEmpty | (with_byte ? 0 : UartRegisters::kRxEmpty);
    uart.dr = kUntouched | uint8_t(byte);
    handler();
    if (kEdition.has_usb_host && (uart.dr & 0xFF00) != kUntouched)
        host_tx_put(uart.dr);
    uart.fr = UartRegisters::kTxEmpty | UartRegisters::kRxEmpty;
}

void qln_usb_tick(uint64_t /*now*/)
{
    const int number = ConsoleUart();
    if (number < 0)
        return;
    const IrqHandler handler = irq_get_exclusive_handler(number == 0 ? UART0_IRQ : UART1_IRQ);
    if (!handler)
        return;

    // Any pass may produce a byte, and interrupt work cannot wait for room.
    UartRegisters& uart = uart_hw(number);
    for (int pass = 0; pass < kPassesPerTick && host_tx_space() > 0; ++pass) {
        const bool with_byte = HasByteForFirmware(uart);
        if (!with_byte && !(uart.imsc & UartRegisters::kTxInterrupt))
            break;
        RunHandler(uart, handler, with_byte);
    }
}

const TickStep kStep{TickStage::Usb, qln_usb_tick};

} // namespace

} // namespace fw
