#include "firmware/system/console/serial_console.h"

#include "firmware/network/network.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/runtime/reboot.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/sim/sdk/uart.h"
#include "firmware/sim/sdk/usb_console.h"
#include "firmware/storage/flash/flash_writer.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"

#include <algorithm>

namespace fw {

namespace {

// The indices are bytes, so they wrap by themselves.
constinit volatile uint8_t ConsoleTxBuf[256] = {};
constinit volatile uint8_t ConsoleTxBufHead = 0;
constinit volatile uint8_t ConsoleTxBufTail = 0;

// Fixed at start-up, since the option changes before the restart that makes it count.
constinit int console_uart = -1;

bool TelnetIsOnlyConsole()
{
    return kEdition.has_network && Option.Telnet == kTelnetOnly;
}

bool UsbIsConsole()
{
    return !kEdition.has_usb_host && !TelnetIsOnlyConsole() &&
           (console_uart < 0 || (Option.SerialConsole & kSerialConsoleWithUsb));
}

// Moves at most one byte each way.
void OnConsoleUartInterrupt()
{
    if (uart_is_readable(console_uart))
        DeliverConsoleByte(uart_getc(console_uart));
    if (!uart_is_writable(console_uart))
        return;
    if (ConsoleOutputDrained()) {
        uart_set_irq_enables(console_uart, true, false);
        return;
    }
    uart_putc_raw(console_uart, ConsoleTxBuf[ConsoleTxBufTail]);
    ConsoleTxBufTail = ConsoleTxBufTail + 1;
}

void WaitForUartInterrupt()
{
    tight_loop_contents();
    host_idle();
}

void PutOnUart(char c)
{
    const uint8_t next_head = ConsoleTxBufHead + 1;
    while (next_head == ConsoleTxBufTail) {
        if (irqs_off_zedu || !OnFirmwareThread())
            return; // nothing can make room
        WaitForUartInterrupt();
    }
    ConsoleTxBuf[ConsoleTxBufHead] = c;
    ConsoleTxBufHead = next_head;
    uart_set_irq_enables(console_uart, true, true);
}

void PutOnUsb(char c, bool flush)
{
    if (!tud_cdc_n_connected(0) || !(tud_cdc_n_get_line_state(0) & kLineStateDtr))
        return;
    tud_cdc_n_write(0, &c, 1);
    if (flush)
        tud_cdc_n_write_flush(0);
}

} // namespace

int ConsoleUart()
{
    return console_uart;
}

void StartSerialConsole()
{
    if (Option.SerialConsole == 0)
        return;
    console_uart = (Option.SerialConsole & kSerialConsolePortMask) == 1 ? 0 : 1;
    uart_init(console_uart, Option.Baudrate);
    uart_set_format(console_uart, 8, 1, UartParity::None);
    uart_set_fifo_enabled(console_uart, false);
    const int irq = console_uart == 0 ? UART0_IRQ : UART1_IRQ;
    irq_set_exclusive_handler(irq, OnConsoleUartInterrupt);
    irq_set_enabled(irq, true);
    uart_set_irq_enables(console_uart, true, false);
}

bool ConsoleOutputDrained()
{
    return ConsoleTxBufHead == ConsoleTxBufTail;
}

void DrainSerialConsole()
{
    while (!ConsoleOutputDrained() && !irqs_off_zedu && OnFirmwareThread())
        WaitForUartInterrupt();
}

char SerialConsolePutC(char c, bool flush)
{
    if (c == '\b' && KXCharPos > 1)
        --KXCharPos;
    if (UsbIsConsole())
        PutOnUsb(c, flush);
    if (console_uart >= 0 && !TelnetIsOnlyConsole())
        PutOnUart(c);
    if constexpr (kEdition.has_network) {
        TelnetPutC(static_cast<uint8_t>(c), flush); // a byte: a negative value would ask for a flush
        ProcessWeb(1);
    }
    return c;
}

void PollUsbConsole()
{
    if (!UsbIsConsole() || !tud_cdc_n_connected(0))
        return;
    uint8_t bytes[256];
    const int count = tud_cdc_n_read(0, bytes, std::min<int>(sizeof bytes, ConsoleRxFree()));
    if (count == 0)
        return;

    // The keyboard drivers write the ring too, as interrupt work.
    const uint32_t status = save_and_disable_interrupts();
    for (int i = 0; i < count; ++i) {
        if (!DeliverConsoleByte(bytes[i]))
            break;
    }
    restore_interrupts(status);
}

} // namespace fw
