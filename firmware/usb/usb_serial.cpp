// USB serial adapters as COM3 to COM6: CDC interface i is COM(i + 3), announced as channel i + 5.
#include <algorithm>

#include "firmware/devices/gps/gps_receiver.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/heap.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/console/console.h"
#include "firmware/system/interrupts/interrupts.h"
#include "firmware/system/time/timers.h"
#include "firmware/usb/hid_slots.h"
#include "firmware/usb/usb.h"
#include "firmware/usb/usb_host_stack.h"

namespace fw {

namespace {

constexpr int kFirstPort = 3;
constexpr int kPorts = 4;
constexpr int kDeviceBuffer = 64;
constexpr uint16_t kDtrAndRts = 3;

// One port with its receive ring. `head` is the next place to write and `tail` the next to read;
// equal values mean empty, so a ring of `size` bytes holds at most size - 1.
struct CdcPort {
    bool open;
    uint8_t* rx_buf;
    int head, tail, size;
    InterruptRoutine routine;
    int level;
    // Kept so that tuh_cdc_mount_cb can set up the line again when an adapter returns while its
    // port is open.
    uint32_t baud;
};
constinit CdcPort ports[kPorts]{};

// Results of the transfers that opening waits for.
constinit volatile bool transfer_done = false;
constinit volatile XferResult transfer_result = XferResult::Success;

void TransferDone(XferResult result, uintptr_t)
{
    // The result is stored before the flag, because Transfer reads it as soon as it sees the flag.
    transfer_result = result;
    transfer_done = true;
}

int IndexOf(int port)
{
    return port - kFirstPort;
}

int Waiting(const CdcPort& p)
{
    // Adding the size keeps the remainder positive after the head has wrapped: head 2, tail 250
    // and size 256 give 8. The size must not be 0.
    return (p.head - p.tail + p.size) % p.size;
}

// Runs the host stack until a started transfer completes; false when it was refused.
template <typename Start>
bool Transfer(Start start, XferResult& result)
{
    // The flag is cleared before the start, since a transfer that completes at once would
    // otherwise have its completion wiped.
    transfer_done = false;
    if (!start())
        return false;
    // The wait ends after one second with Timeout. `result` is written only when the transfer
    // started, so callers test the return value first.
    const uint64_t until = time_us_64() + 1'000'000;
    while (!transfer_done && time_us_64() < until)
        tuh_task_ext(0, false);
    result = transfer_done ? transfer_result : XferResult::Timeout;
    return true;
}

void Release(CdcPort& p)
{
    p.open = false;
    p.routine = nullptr;
    FreeMemorySafe(&p.rx_buf);
}

[[noreturn]] void cdc_open_failed(int port, const char* what)
{
    // Receiving is stopped and the buffer released before error(), which does not return. The port
    // is then closed and can be opened again.
    tuh_cdc_rx_enable(uint8_t(IndexOf(port)), false);
    Release(ports[IndexOf(port)]);
    error("COM%: USB device did not accept $", port, what);
}

// Line coding, or the plain rate when the device refuses that outright; then DTR and RTS.
void ConfigureLine(int index, uint32_t baud, bool report_failures)
{
    const CdcLineCoding coding{baud, 0, 0, 8};
    XferResult result = XferResult::Success;
    bool started = Transfer([&] { return tuh_cdc_set_line_coding(uint8_t(index), &coding, TransferDone, 0); }, result);
    if (!started)
        started = Transfer([&] { return tuh_cdc_set_baudrate(uint8_t(index), baud, TransferDone, 0); }, result);
    // A request that never started is passed over silently; one that started and then failed or
    // timed out ends the opening. An adapter that answers NotSupported is accepted.
    if (report_failures && started && result != XferResult::Success && result != XferResult::NotSupported)
        cdc_open_failed(index + kFirstPort, "the baud rate");
    started =
        Transfer([&] { return tuh_cdc_set_control_line_state(uint8_t(index), kDtrAndRts, TransferDone, 0); }, result);
    // A stall is tolerated here too, so an adapter without these control lines can still be used.
    if (report_failures && started && result != XferResult::Success && result != XferResult::Stalled &&
        result != XferResult::NotSupported)
        cdc_open_failed(index + kFirstPort, "DTR/RTS");
}

} // namespace

bool IsUsbSerialPort(int port)
{
    return port >= kFirstPort && port < kFirstPort + kPorts;
}

// Expects a port from 3 to 6, as the index is not checked here. The checks that can fail come
// before any field of the port is changed.
void UsbSerialOpen(int port, int baud, int rx_size, InterruptRoutine routine, int level)
{
    const int index = IndexOf(port);
    CdcPort& p = ports[index];
    if (p.open)
        StandardError(Err::AlreadyOpen);
    if (!tuh_cdc_mounted(uint8_t(index)))
        error("No USB CDC device on channel % for COM%", port + 2, port);
    p.size = rx_size;
    p.routine = routine;
    p.level = level;
    p.rx_buf = static_cast<uint8_t*>(GetMemory(rx_size));
    p.head = p.tail = 0;
    p.baud = uint32_t(baud);
    // The port is marked open only once the buffer exists, and before the transfers below: they
    // run the host stack, whose receive callback stores bytes as soon as the port is open.
    p.open = true;
    tuh_cdc_rx_enable(uint8_t(index), true);
    ConfigureLine(index, p.baud, true);
    // The stack runs for another 5 ms, then both the device buffer and the ring are emptied, so
    // the program does not read bytes that arrived during set-up.
    const uint64_t until = time_us_64() + 5000;
    while (time_us_64() < until)
        tuh_task_ext(0, false);
    tuh_cdc_read_clear(uint8_t(index));
    p.head = p.tail = 0;
}

void UsbSerialClose(int port)
{
    if (!IsUsbSerialPort(port))
        return;
    const int index = IndexOf(port);
    // An unplugged adapter gets no requests, but its port is released all the same.
    if (tuh_cdc_mounted(uint8_t(index))) {
        XferResult result;
        // Drops DTR and RTS; the outcome does not matter. The buffer is released only afterwards,
        // because bytes can still arrive while this transfer runs.
        Transfer([&] { return tuh_cdc_set_control_line_state(uint8_t(index), 0, TransferDone, 0); }, result);
        tuh_cdc_rx_enable(uint8_t(index), false);
    }
    Release(ports[index]);
}

int UsbSerialPutchar(int port, uint8_t byte)
{
    const int index = IndexOf(port);
    // Returns the byte even when it is dropped, so a caller cannot tell from the result whether it
    // was sent.
    if (!IsUsbSerialPort(port) || !ports[index].open || !tuh_cdc_mounted(uint8_t(index)))
        return byte;
    while (tuh_cdc_write_available(uint8_t(index)) == 0) {
        // The host stack has to run here, or the full transmit buffer would never drain.
        // CheckAbort lets the user break out, and unplugging ends the wait.
        tuh_task_ext(0, false);
        CheckAbort();
        if (!tuh_cdc_mounted(uint8_t(index)))
            return byte;
    }
    tuh_cdc_write(uint8_t(index), &byte, 1);
    tuh_cdc_write_flush(uint8_t(index));
    return byte;
}

int UsbSerialGetchar(int port)
{
    if (!IsUsbSerialPort(port))
        return -1;
    CdcPort& p = ports[IndexOf(port)];
    if (!p.open || p.head == p.tail)
        return -1;
    const int byte = p.rx_buf[p.tail];
    p.tail = (p.tail + 1) % p.size;
    return byte;
}

int UsbSerialRxStatus(int port)
{
    if (!IsUsbSerialPort(port))
        return 0;
    const CdcPort& p = ports[IndexOf(port)];
    return p.open ? Waiting(p) : 0;
}

int UsbSerialTxStatus(int port)
{
    const int index = IndexOf(port);
    if (!IsUsbSerialPort(port) || !tuh_cdc_mounted(uint8_t(index)))
        return 0;
    // Reports the bytes still waiting to go out: 60 free of 64 gives 4. More free space than 64
    // counts as 64, so the result is never negative.
    return kDeviceBuffer - int(std::min<uint32_t>(tuh_cdc_write_available(uint8_t(index)), kDeviceBuffer));
}

InterruptRoutine UsbSerialInterruptDue()
{
    for (CdcPort& p : ports) {
        // Tests the fill level and not an event, so the routine stays due until the program reads
        // the buffer below the level. When several ports are due, the lowest is served first.
        if (p.open && p.routine && Waiting(p) >= p.level)
            return p.routine;
    }
    return nullptr;
}

bool UsbSerialInterruptPolled()
{
    for (const CdcPort& p : ports) {
        if (p.open && p.routine)
            return true;
    }
    return false;
}

void tuh_cdc_mount_cb(uint8_t index)
{
    if (index >= kPorts)
        return;
    USBSoundFlag = 1;
    if (AtCommandPrompt()) {
        KXPrintf("USB CDC Device Connected on channel %d (COM%d)", index + 5, index + kFirstPort);
        PrintDeviceMessage("");
    }
    // An adapter plugged back in while its port is open gets its line settings again. Failures are
    // not reported, as this is no OPEN statement that could fail.
    if (ports[index].open) {
        ConfigureLine(index, ports[index].baud, false);
        tuh_cdc_rx_enable(index, true);
    }
}

void tuh_cdc_umount_cb(uint8_t index)
{
    if (index >= kPorts)
        return;
    // The port is not closed: received bytes stay readable, and a new mount resumes it.
    USBSoundFlag = -1;
    if (AtCommandPrompt()) {
        KXPrintf("USB CDC Device Disconnected on channel %d (COM%d)", index + 5, index + kFirstPort);
        PrintDeviceMessage("");
    }
}

void tuh_cdc_rx_cb(uint8_t index)
{
    uint8_t bytes[kDeviceBuffer];
    if (index >= kPorts || !ports[index].open) {
        // Bytes for a closed port are read and thrown away, so they do not turn up at a later
        // open.
        while (tuh_cdc_read(index, bytes, sizeof bytes) > 0) {
        }
        return;
    }
    CdcPort& p = ports[index];
    // Bytes for the GPS bypass the ring, so UsbSerialGetchar does not see them and no receive
    // interrupt is raised.
    if (GPSchannel == index + kFirstPort) {
        while (const uint32_t count = tuh_cdc_read(index, bytes, sizeof bytes)) {
            for (uint32_t i = 0; i < count; ++i)
                GpsTakeByte(bytes[i]);
        }
        return;
    }
    while (const uint32_t count = tuh_cdc_read(index, bytes, sizeof bytes)) {
        for (uint32_t i = 0; i < count; ++i) {
            p.rx_buf[p.head] = bytes[i];
            p.head = (p.head + 1) % p.size;
            // A full ring loses its oldest byte. With size 4 and A B C D arriving, the head
            // returns to 0, the tail moves to 1, and B C D remain.
            if (p.head == p.tail)
                p.tail = (p.tail + 1) % p.size;
        }
    }
    if (p.routine && Waiting(p) >= p.level)
        IntSignal();
}

// Nothing to do: UsbSerialPutchar polls for free space instead of waiting for this event.
void tuh_cdc_tx_complete_cb(uint8_t) {}

} // namespace fw
