// The far end of COM1 and COM2: the host's serial window or a test. Bytes cross through two rings a port and reach the
// firmware through its own UART interrupt handler, at about the rate that the port's baud rate allows.
#include <array>

#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/ring.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/uart.h"

namespace fw {
namespace {

constexpr size_t kRingSize = 16'384;
constexpr int kMostCallsPerTick = 64;
constexpr int kDefaultBaud = 115'200;

// Laid over the data register before the handler runs: a byte that the handler writes removes it.
constexpr uint32_t kUntouched = 0xAB00;
constexpr uint32_t kIdleFlags = UartRegisters::kTxEmpty | UartRegisters::kRxEmpty;

struct Bridge {
    Ring<char, kRingSize> to_firmware;
    Ring<char, kRingSize> to_host;
    bool was_open;
};

constinit std::array<Bridge, 2> bridges{};

int BaudOf(int uart)
{
    const uint32_t baud = UartBaudRate(uart);
    return baud ? static_cast<int>(baud) : kDefaultBaud;
}

IrqHandler HandlerOf(int uart)
{
    return irq_get_exclusive_handler(uart == 0 ? UART0_IRQ : UART1_IRQ);
}

bool IsOpen(int uart)
{
    return HandlerOf(uart) && UartServesComPort(uart);
}

void TickUart(int uart)
{
    Bridge& bridge = bridges[uart];
    if (!IsOpen(uart)) {
        bridge.was_open = false;
        return;
    }
    if (!bridge.was_open)
        bridge.to_firmware.Discard();
    bridge.was_open = true;

    UartRegisters& registers = uart_hw(uart);
    const int calls = std::min(kMostCallsPerTick, BaudOf(uart) / 10'000 + 1);
    for (int call = 0; call < calls && IsOpen(uart); ++call) {
        char byte = 0;
        if ((registers.imsc & UartRegisters::kRxInterrupt) && bridge.to_firmware.Get(byte)) {
            registers.dr = kUntouched | static_cast<uint8_t>(byte);
            registers.fr = UartRegisters::kTxEmpty;
        } else if (registers.imsc & UartRegisters::kTxInterrupt) {
            registers.dr = kUntouched;
            registers.fr = kIdleFlags;
        } else {
            break;
        }
        HandlerOf(uart)();
        if ((registers.dr & 0xFF00) != kUntouched)
            bridge.to_host.Put(static_cast<char>(registers.dr & 0xFF));
        registers.fr = kIdleFlags;
    }
}

void qln_com_tick(uint64_t /*now*/)
{
    TickUart(0);
    TickUart(1);
}

const TickStep kStep{TickStage::ComBridge, qln_com_tick};

bool IsPortNumber(int port)
{
    return port == 1 || port == 2;
}

} // namespace
} // namespace fw

using namespace fw;

int qln_com_open(int port)
{
    return IsPortNumber(port) && bridges[port - 1].was_open ? BaudOf(port - 1) : 0;
}

int qln_com_read(int port, char* buf, int n)
{
    return IsPortNumber(port) && buf && n > 0 ? bridges[port - 1].to_host.Read(buf, n) : 0;
}

int qln_com_write(int port, const char* data, int n)
{
    if (!IsPortNumber(port) || !data || n <= 0 || !bridges[port - 1].was_open)
        return 0;
    return bridges[port - 1].to_firmware.Write(data, n);
}
