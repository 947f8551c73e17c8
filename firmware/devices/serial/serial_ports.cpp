// COM1 on UART0 and COM2 on UART1.
//
// The open text is the port, then up to four fields (baud rate, receive buffer size, interrupt routine, interrupt
// level) and then options, all separated by ':' or ','. Each ring has one writer per index: the firmware advances the
// transmit head and the receive tail, the UART's interrupt handler the other two, and the firmware masks the receive
// interrupt while it reads both receive indices.
#include "firmware/devices/serial/serial_ports.h"

#include <array>

#include "common/text/ascii.h"
#include "firmware/devices/gps/gps_receiver.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/sim/sdk/uart.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/timers.h"
#include "firmware/usb/usb.h"

namespace fw {
namespace {

constexpr int kMaxBaud = 921'600;
constexpr int kDefaultBaud = 9600;
constexpr int kDefaultRxSize = 1024;
constexpr int kMaxFields = 5; // port, baud, buffer size, routine, level
constexpr int kMaxItems = 21;
constexpr uint32_t kUartBusy = 1 << 3; // fr

// IMSC while receiving only, and while also sending.
constexpr uint32_t kReceiveInterrupts = UartRegisters::kRxInterrupt | UartRegisters::kRxTimeoutInterrupt;
constexpr uint32_t kAllInterrupts = kReceiveInterrupts | UartRegisters::kTxInterrupt;

// In both rings the head is the next place to write and the tail the next to read. Equal indices
// mean empty, so a ring holds one byte less than its size: 1023 for the default receive buffer.
struct Port {
    volatile bool open;
    volatile uint8_t* rx_buf;
    volatile int rx_head;
    volatile int rx_tail;
    int rx_size;
    volatile uint8_t* tx_buf;
    volatile int tx_head;
    volatile int tx_tail;
    InterruptRoutine routine;
    int level;
    int baud;
};

constinit std::array<Port, 2> ports{};

bool IsPort(int port)
{
    return port == 1 || port == 2;
}
// The port must already be known to be 1 or 2, since the index isn't checked here.
Port& PortNumbered(int port)
{
    return ports[port - 1];
}
int UartOf(int port)
{
    return port - 1;
}
uint8_t TxPin(int port)
{
    return port == 1 ? UART0TXpin : UART1TXpin;
}
uint8_t RxPin(int port)
{
    return port == 1 ? UART0RXpin : UART1RXpin;
}

// Writes the whole mask, so the transmit interrupt is left on rather than kept as it was. A port
// with nothing to send returns to receiving only at the next transmit interrupt, in ServicePort.
void MaskReceive(int port)
{
    UartRegisters& uart = uart_hw(UartOf(port));
    uart.imsc = UartRegisters::kTxInterrupt;
    hw_clear_bits(uart.ifls, 0x3F);
}
void UnmaskReceive(int port)
{
    UartRegisters& uart = uart_hw(UartOf(port));
    uart.imsc = kAllInterrupts;
    hw_clear_bits(uart.ifls, 0x3F);
}

int Waiting(const Port& p)
{
    // Adding the size keeps the dividend positive after the head has wrapped: head 2 and tail 1020
    // in a ring of 1024 give 6.
    return (p.rx_head - p.rx_tail + p.rx_size) % p.rx_size;
}

// Runs in the interrupt handler. When the ring is full it moves the tail, which is otherwise the
// reader's, and that is why readers mask the receive interrupt.
void Receive(Port& p, uint8_t byte)
{
    p.rx_buf[p.rx_head] = byte;
    p.rx_head = (p.rx_head + 1) % p.rx_size;
    if (p.rx_head == p.rx_tail)
        p.rx_tail = (p.rx_tail + 1) % p.rx_size; // full: the oldest byte goes
    // Signals only at the byte that brings the count to the level, not at each later one;
    // SerialInterruptDue accepts any count from the level up.
    if (p.routine && Waiting(p) == p.level)
        IntSignal();
}

// One byte each way at most, as the UART raises one interrupt for each.
void ServicePort(int port)
{
    Port& p = PortNumbered(port);
    const int number = UartOf(port);
    UartRegisters& uart = uart_hw(number);
    if (!p.open)
        return;
    if (uart_is_readable(number)) {
        const uint8_t byte = uart_getc(number);
        // Bytes of the port that serves the GPS go to its parser and never enter the ring, so
        // SerialGetchar doesn't see them.
        if (GPSchannel == port)
            GpsTakeByte(byte);
        else
            Receive(p, byte);
    }
    if (!uart_is_writable(number))
        return;
    // With the ring empty the transmit interrupt goes off, and it stays off until SerialPutchar
    // turns it on through UnmaskReceive.
    if (p.tx_head == p.tx_tail) {
        uart.imsc = kReceiveInterrupts;
        hw_clear_bits(uart.ifls, 0x3F);
        return;
    }
    uart_putc_raw(number, p.tx_buf[p.tx_tail]);
    p.tx_tail = (p.tx_tail + 1) % kSerialTxRingSize;
}

void on_uart_irq0()
{
    ServicePort(1);
}
void on_uart_irq1()
{
    ServicePort(2);
}

void setupuart(int port, int stop_bits, UartParity parity, int data_bits, int baud, bool invert)
{
    const int number = UartOf(port);
    if (invert) {
        gpio_set_outover(GpioOf(TxPin(port)), GpioOverride::Invert);
        gpio_set_inover(GpioOf(RxPin(port)), GpioOverride::Invert);
    }
    uart_init(number, baud);
    UartRegisters& uart = uart_hw(number);
    hw_clear_bits(uart.cr, 3u << 14); // no hardware flow control
    uart_set_format(number, data_bits, stop_bits, parity);
    // Without the FIFOs the receive interrupt comes for each byte, which ServicePort counts on, as
    // it reads one byte per call.
    uart_set_fifo_enabled(number, false);
    const int irq = number == 0 ? UART0_IRQ : UART1_IRQ;
    irq_set_exclusive_handler(irq, number == 0 ? on_uart_irq0 : on_uart_irq1);
    irq_set_enabled(irq, true);
    uart.imsc = kReceiveInterrupts;
    hw_clear_bits(uart.ifls, 0x3F);
}

struct LineFormat {
    UartParity parity = UartParity::None;
    bool invert = false;
    int stop_bits = 1;
    int data_bits = 8;
};

// Gives false for a word that is no option, which tells SerialOpen that the fields begin there. A
// second parity word is a syntax error, while the other supported options may be repeated.
bool TakeOption(const char* item, LineFormat& format)
{
    const std::string_view word(item);
    const auto is = [&](std::string_view name) { return common::EqualsIgnoringCase(word, name); };
    if (is("EVEN") || is("ODD")) {
        if (format.parity != UartParity::None)
            SyntaxError();
        format.parity = is("EVEN") ? UartParity::Even : UartParity::Odd;
    } else if (is("INV")) {
        format.invert = true;
    } else if (is("DE")) {
        error("DE not Supported");
    } else if (is("OC")) {
        error("OC not Supported");
    } else if (is("9BIT")) {
        error("9BIT not Supported");
    } else if (is("S2")) {
        format.stop_bits = 2;
    } else if (is("7BIT")) {
        format.data_bits = 7;
    } else {
        return false;
    }
    return true;
}

[[noreturn]] void SpecificationError()
{
    error("COM specification");
}

} // namespace

void SerialOpen(const char* specification)
{
    const ArgumentItems items = makeargs(AsText(specification), kMaxItems, {':', ','});
    int count = items.count();
    // Separators count as items, so a well-formed text has an odd count. The exception is two, for
    // a bare "COM1:".
    if (count != 2 && count % 2 == 0)
        SpecificationError();

    LineFormat format;
    // Options are taken from the end backwards, at most five, until a word isn't one.
    // "COM1:115200,256,OnRx,10,EVEN" has 11 items; taking EVEN leaves 9, which are the five
    // fields.
    for (int pass = 0; pass < 5 && count > 1; ++pass) {
        if (!TakeOption(reinterpret_cast<const char*>(items[count - 1]), format))
            break;
        count -= 2;
    }
    if ((count + 1) / 2 > kMaxFields)
        SpecificationError();
    // Fields sit at the even items. One that is absent reads as empty text, just like one left
    // blank between separators, so both get the default.
    const auto field = [&](int n) { return 2 * n < count ? items[2 * n] : kEmptyText; };

    // The UART divides its clock by 16 times a divisor of at most 65535, which is 1,048,560. At a
    // CPU_Speed of 133000, in kHz, the lowest rate is 126 baud.
    const int lowest_baud = static_cast<int>(int64_t{Option.CPU_Speed} * 1000 / 1'048'560);
    const int baud = *field(1) ? static_cast<int>(getint(field(1), lowest_baud, kMaxBaud)) : kDefaultBaud;
    // A ring of one byte or less could hold nothing.
    const int rx_size = *field(2) ? static_cast<int>(getinteger(field(2))) : kDefaultRxSize;
    if (rx_size < 2)
        SpecificationError();
    InterruptRoutine routine = nullptr;
    int level = 1;
    if (*field(3)) {
        IntSignal();
        char name[kMaxItems * 4 + 32] = {};
        const char* given = reinterpret_cast<const char*>(field(3));
        // Copies at most 115 characters in upper case; the zeroed array supplies the terminator.
        for (size_t i = 0; given[i] && i + 1 < sizeof name; ++i)
            name[i] = common::ToUpper(given[i]);
        routine = GetIntAddress(AsText(name));
        if (*field(4)) {
            level = static_cast<int>(getinteger(field(4)));
            if (level < 1 || level > rx_size)
                SpecificationError();
        }
    }

    const char digit = specification[3];
    if constexpr (kEdition.has_usb_host) {
        if (IsUsbSerialPort(digit - '0'))
            return UsbSerialOpen(digit - '0', baud, rx_size, routine, level);
    }
    if (digit != '1' && digit != '2')
        return;
    const int port = digit - '0';
    Port& p = PortNumbered(port);
    if (p.open)
        StandardError(Err::AlreadyOpen);
    if (TxPin(port) == kNoPin || RxPin(port) == kNoPin)
        error("Pins not set for COM%", port);

    // ServicePort returns at once while the port isn't open, so the handler can't use the rings
    // before they are complete.
    p.rx_size = rx_size;
    p.routine = routine;
    p.level = level;
    p.rx_buf = static_cast<uint8_t*>(GetMemory(rx_size));
    p.rx_head = 0;
    p.rx_tail = 0;
    ExtCfg(RxPin(port), kReservedForFunction);
    p.tx_buf = static_cast<uint8_t*>(GetMemory(kSerialTxRingSize));
    p.tx_head = 0;
    p.tx_tail = 0;
    ExtCfg(TxPin(port), kReservedForFunction);

    setupuart(port, format.stop_bits, format.parity, format.data_bits, baud, format.invert);
    p.baud = baud;
    if (routine)
        StartPollingInterrupts();
    uSec(1000);
    MaskReceive(port);
    p.rx_head = 0;
    p.rx_tail = 0;
    p.tx_head = 0;
    p.tx_tail = 0;
    UnmaskReceive(port);
    // UnmaskReceive has also turned on the transmit interrupt, which isn't wanted while nothing is
    // queued.
    uart_hw(UartOf(port)).imsc = kReceiveInterrupts;
    // Only now, after the line has settled and what it brought meanwhile is gone: the far end starts sending once the
    // port is open, and a byte that came during the settling would be thrown away with the noise.
    p.open = true;
}

void SerialClose(int port)
{
    if constexpr (kEdition.has_usb_host) {
        if (IsUsbSerialPort(port))
            return UsbSerialClose(port);
    }
    if (!IsPort(port) || !PortNumbered(port).open)
        return;
    Port& p = PortNumbered(port);
    // The UART is shut down and the port marked closed before the buffers are freed, so the
    // handler can't write into memory that has been given back.
    uart_deinit(UartOf(port));
    p.routine = nullptr;
    p.open = false;
    for (const uint8_t pin : {RxPin(port), TxPin(port)}) {
        if (pin != kNoPin)
            ExtCfg(pin, PinMode::Off);
    }
    FreeMemorySafe(const_cast<uint8_t**>(&p.rx_buf));
    FreeMemorySafe(const_cast<uint8_t**>(&p.tx_buf));
}

int SerialPutchar(int port, uint8_t byte)
{
    if constexpr (kEdition.has_usb_host) {
        if (IsUsbSerialPort(port))
            return UsbSerialPutchar(port, byte);
    }
    // A byte for a closed port is dropped without an error, and the return value is the same as
    // for a queued one.
    if (!IsPort(port) || !PortNumbered(port).open)
        return byte;
    Port& p = PortNumbered(port);
    // Full at 255 bytes, because a head that caught up with the tail would look like an empty
    // ring.
    while ((p.tx_head + 1) % kSerialTxRingSize == p.tx_tail) {
        if (KXAbort) {
            p.tx_head = 0;
            p.tx_tail = 0;
            CheckAbort();
        }
        tight_loop_contents();
        host_idle();
    }
    // The byte goes in before the head moves, since the handler may send whatever lies before the
    // head at once.
    p.tx_buf[p.tx_head] = byte;
    p.tx_head = (p.tx_head + 1) % kSerialTxRingSize;
    // Turns on the transmit interrupt, which the handler switches off whenever the ring runs
    // empty. Without this the byte would stay queued.
    UnmaskReceive(port);
    return byte;
}

int SerialGetchar(int port)
{
    if constexpr (kEdition.has_usb_host) {
        if (IsUsbSerialPort(port))
            return UsbSerialGetchar(port);
    }
    if (!IsPort(port) || !PortNumbered(port).open)
        return -1;
    Port& p = PortNumbered(port);
    // A byte that arrives at a full ring moves the tail too, so the handler must not run between
    // reading the byte and advancing the tail.
    MaskReceive(port);
    int byte = -1;
    if (p.rx_head != p.rx_tail) {
        byte = p.rx_buf[p.rx_tail];
        p.rx_tail = (p.rx_tail + 1) % p.rx_size;
    }
    UnmaskReceive(port);
    return byte;
}

int SerialRxStatus(int port)
{
    if constexpr (kEdition.has_usb_host) {
        if (IsUsbSerialPort(port))
            return UsbSerialRxStatus(port);
    }
    if (!IsPort(port) || !PortNumbered(port).open)
        return 0;
    MaskReceive(port);
    const int count = Waiting(PortNumbered(port));
    UnmaskReceive(port);
    return count;
}

int SerialTxStatus(int port)
{
    if constexpr (kEdition.has_usb_host) {
        if (IsUsbSerialPort(port))
            return UsbSerialTxStatus(port);
    }
    if (!IsPort(port) || !PortNumbered(port).open)
        return 0;
    const Port& p = PortNumbered(port);
    // Needs no masking, because the handler moves only the tail. Head 5 and tail 250 give 11.
    const int queued = (p.tx_head - p.tx_tail + kSerialTxRingSize) % kSerialTxRingSize;
    if (queued)
        return queued;
    // The ring is empty before the last byte has left the shift register. Reporting 1 until then
    // keeps a caller that waits for 0 from closing the port in the middle of that byte.
    return (uart_hw(UartOf(port)).fr & kUartBusy) ? 1 : 0;
}

bool SerialPortIsOpen(int port)
{
    return IsPort(port) && PortNumbered(port).open;
}

// Takes the UART number, 0 or 1, which is one less than the port. The serial console takes
// precedence: a UART that carries it gives false even with a GPS or an open port.
bool UartServesComPort(int uart)
{
    const bool gps_here = Option.GPSTX && PinCan(Option.GPSTX, uart == 0 ? kCanUart0Tx : kCanUart1Tx);
    const bool console_here = (Option.SerialConsole & kSerialConsolePortMask) == uart + 1;
    return (gps_here || SerialPortIsOpen(uart + 1)) && !console_here;
}

// COM1 is asked first, so COM2's routine waits for as long as COM1 holds enough bytes. Reading the
// bytes is what ends the condition; nothing is cleared here.
InterruptRoutine SerialInterruptDue()
{
    for (const int port : {1, 2}) {
        const Port& p = PortNumbered(port);
        if (p.open && p.routine && SerialRxStatus(port) >= p.level)
            return p.routine;
    }
    if constexpr (kEdition.has_usb_host)
        return UsbSerialInterruptDue();
    return nullptr;
}

bool SerialInterruptPolled()
{
    if constexpr (kEdition.has_usb_host) {
        if (UsbSerialInterruptPolled())
            return true;
    }
    return (ports[0].open && ports[0].routine) || (ports[1].open && ports[1].routine);
}

// The UART's divisor comes from the clock, so after a change of speed it must be worked out again
// from the rate kept at opening.
void RetimeSerialPorts()
{
    for (const int port : {1, 2}) {
        if (PortNumbered(port).open)
            uart_set_baudrate(UartOf(port), PortNumbered(port).baud);
    }
}

} // namespace fw
