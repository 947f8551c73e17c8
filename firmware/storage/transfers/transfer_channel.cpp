/*
 * Carries transfer bytes over the console in one of two ways, chosen by rcvnoint. Normally they
 * pass through the console's own input and output; in direct mode the UART is polled and its bytes
 * wait in a ring buffer. RunTransfer encloses a whole transfer: it saves the console settings,
 * catches an error, ends direct mode and raises the error again. Direct mode can therefore be
 * begun inside a transfer and left to RunTransfer to undo.
 */
#include "firmware/storage/transfers/transfer_channel.h"

#include <cstring>

#include "firmware/interpreter/error_recovery.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/network/network.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/sim/sdk/uart.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

constexpr uint64_t kFlushQuietUs = 1'500'000;
constexpr uint64_t kFlushLimitUs = 6'000'000; // a line that never falls quiet is not waited out
constexpr int kFifoSize = 1024;
constexpr uint32_t kFifoLevelBits = 0x38; // bits 5..3 of the FIFO level register

// Direct reception: bytes taken from the UART as soon as they are seen, so that its small FIFO never overflows while
// a flash write runs.
constinit bool rcvnoint = false;
constinit uint8_t local_fifo[kFifoSize];
constinit int fifo_count = 0;
constinit int fifo_head = 0;

int ConsoleUart()
{
    return (Option.SerialConsole & kSerialConsolePortMask) == 1 ? 0 : 1;
}

// Stops when the ring is full and leaves the rest in the UART. The write position follows from
// head and count: head 1020 with 10 bytes stored gives 1030 % 1024 = 6.
void DrainUart()
{
    UartRegisters& uart = uart_hw(ConsoleUart());
    while (!(uart.fr & UartRegisters::kRxEmpty) && fifo_count < kFifoSize) {
        local_fifo[(fifo_head + fifo_count) % kFifoSize] = uart_getc(ConsoleUart());
        ++fifo_count;
    }
}

// Bytes in the ring are older than those still to come, so they are handed out first; the UART is
// read directly only once the ring is empty.
int InByteFromUart(uint64_t timeout_us)
{
    DrainUart();
    if (fifo_count > 0) {
        const int byte = local_fifo[fifo_head];
        fifo_head = (fifo_head + 1) % kFifoSize;
        --fifo_count;
        return byte;
    }
    for (const uint64_t start = time_us_64(); time_us_64() - start < timeout_us; tight_loop_contents()) {
        if (uart_is_readable(ConsoleUart())) {
            fifo_head = fifo_count = 0;
            return uart_getc(ConsoleUart());
        }
    }
    return -1;
}

// Waits for a byte without spinning: the prompt's getConsole idles by itself, a running program's does not.
int InByteFromConsole(uint64_t timeout_us)
{
    // A byte is looked for before the time is, so even a timeout of 0 takes input that is already
    // there.
    for (const uint64_t start = time_us_64();;) {
        const int byte = getConsole();
        if (byte >= 0)
            return byte;
        if (time_us_64() - start >= timeout_us)
            return -1;
        if (CurrentLinePtr)
            host_idle();
    }
}

} // namespace

int _inbyte(uint64_t timeout_us)
{
    return rcvnoint ? InByteFromUart(timeout_us) : InByteFromConsole(timeout_us);
}

void _outbyte(int c, bool flush)
{
    if (!rcvnoint) {
        SerialConsolePutC(static_cast<char>(c), flush);
        return;
    }
    while (!uart_is_writable(ConsoleUart()))
        tight_loop_contents();
    uart_putc_raw(ConsoleUart(), static_cast<uint8_t>(c));
}

void DrainInput(uint64_t quiet_us, uint64_t limit_us)
{
    const uint64_t start = time_us_64();
    // The limit is checked after each byte received; a quiet line ends the loop through the -1 of
    // _inbyte.
    while (_inbyte(quiet_us) >= 0 && time_us_64() - start < limit_us) {
        // Keeps the network served while a busy line is being drained.
        if constexpr (kEdition.has_network)
            ProcessWeb(1);
    }
}

void flushinput()
{
    DrainInput(kFlushQuietUs, kFlushLimitUs);
}

void BeginDirectUartReceive()
{
    // From here on _outbyte writes to the UART itself, so console output still queued has to leave
    // first or it would mix with the transfer.
    while (!ConsoleOutputDrained())
        host_idle();
    // Drops what an earlier transfer may have left in the ring.
    fifo_head = fifo_count = 0;
    rcvnoint = true;
    uart_hw(ConsoleUart()).imsc = 0;
}

void EndDirectUartReceive()
{
    // Without a Begin the UART's registers must stay untouched, as RunTransfer calls this after
    // every transfer.
    if (!rcvnoint)
        return;
    rcvnoint = false;
    UartRegisters& uart = uart_hw(ConsoleUart());
    uart.imsc = UartRegisters::kRxInterrupt | UartRegisters::kRxTimeoutInterrupt;
    // Clearing the level bits selects the lowest receive level, so the interrupt comes while the
    // FIFO still has room.
    hw_clear_bits(uart.ifls, kFifoLevelBits);
}

void RunTransfer(void (*work)(void*), void* closure)
{
    const uint8_t break_key = BreakKey;
    const bool print_screen = PrintScreenOn;
    BreakKey = 0;
    PrintScreenOn = false;
    // Catch turns an error into a false result, so the lines below run on failure as well.
    const bool finished = RunRecovering(Recovery::Catch, work, closure);
    EndDirectUartReceive();
    BreakKey = break_key;
    PrintScreenOn = print_screen;
    if (!finished) {
        char message[kErrorMessageSize];
        // error() gets a copy, so that its argument does not lie in the message buffer itself.
        std::strcpy(message, KXErrMsg);
        // A failure without a number gets the general one, so KXerrno is not 0 when the error is
        // raised again.
        KXerrno = KXerrno == 0 ? kGeneralErrorNumber : KXerrno;
        error("$", message);
    }
}

} // namespace fw
