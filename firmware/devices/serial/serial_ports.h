// COM1 and COM2: the two UARTs as a program opens them with OPEN "COMn: ..." AS #f. Each port has a receive ring
// that its interrupt handler fills and a 256-byte transmit ring that the handler empties.
//
// Firmware thread, except where said.
#pragma once

#include <cstdint>

#include "firmware/system/interrupts/interrupts.h"

namespace fw {

// The open text, such as "COM1:115200,256,OnRx,10,EVEN"; raises the errors of a bad one.
void SerialOpen(const char* specification);
// Port 1 or 2; bytes still queued are dropped, so callers wait for SerialTxStatus to reach 0 first.
void SerialClose(int port);

// Queues a byte, waiting while the ring is full. Ctrl-C empties it and stops the program.
int SerialPutchar(int port, uint8_t byte);
// 0 to 255, or -1 when nothing waits.
int SerialGetchar(int port);
// Bytes that wait to be read.
int SerialRxStatus(int port);
// Bytes that wait to be sent, or 1 while the last one is still leaving the UART.
int SerialTxStatus(int port);
inline constexpr int kSerialTxRingSize = 256;
inline int SerialTxBufferSize(int /*port*/ = 0)
{
    return kSerialTxRingSize;
}

// 1 or 2 while the port is open, as the host's bridge asks; any thread.
bool SerialPortIsOpen(int port);

// For the interrupt dispatcher: COM1's routine, then COM2's, while enough bytes wait.
InterruptRoutine SerialInterruptDue();
// A routine runs again after every statement while enough bytes wait, so the dispatcher must keep asking.
bool SerialInterruptPolled();

// After CPU SPEED: open ports keep their baud rates.
void RetimeSerialPorts();

} // namespace fw
