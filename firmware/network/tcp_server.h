// The board's TCP server.
#pragma once

#include "firmware/interpreter/text.h"
#include "firmware/system/interrupts/interrupts.h"

namespace fw {

void open_tcp_server();     // once connected: the listener on OPTION TCP SERVER PORT
void TcpServerTimeouts();   // once a millisecond: unanswered requests and idle connections
bool cmd_tcpserver(Text text); // WEB TCP ... and WEB TRANSMIT; false when the statement is not one of them
InterruptRoutine TcpInterruptDue();
bool TelnetOpen();
void TelnetOutput(int c, bool flush); // -1 flushes

} // namespace fw
