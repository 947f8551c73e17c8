// The console as the byte channel of the XMODEM, YMODEM and ZMODEM statements. Firmware thread only.
#pragma once

#include <cstdint>

#include "common/transfer/xmodem_bytes.h"

namespace fw {

using common::kACK, common::kCAN, common::kCrcRequest, common::kEOT, common::kNAK, common::kPadding, common::kSOH,
    common::kSTX;

// The next byte within `timeout_us`, or -1.
int _inbyte(uint64_t timeout_us);
// `flush` pushes the console output out at once.
void _outbyte(int c, bool flush);
// Discards input until 1.5 s pass without a byte, or for 6 s at most on a line that never falls quiet.
void flushinput();
// Drains input until `quiet_us` pass without a byte, for at most `limit_us` in all.
void DrainInput(uint64_t quiet_us, uint64_t limit_us);

// With a serial console, a file received onto drive A: is read straight from the UART, because the flash writes
// block the receive interrupt. Begin waits for the console output to drain and masks the UART's interrupt; End
// unmasks it. End may be called when Begin was not.
void BeginDirectUartReceive();
void EndDirectUartReceive();

// Runs a transfer with the break key and PRINTSCREEN's capture off, since both would take bytes out of a binary
// stream, and puts them and the UART back on every way out. An error that ends the transfer is raised again after.
void RunTransfer(void (*work)(void*), void* closure);

template <typename Work>
void RunTransfer(Work work)
{
    RunTransfer([](void* closure) { (*static_cast<Work*>(closure))(); }, &work);
}

} // namespace fw
