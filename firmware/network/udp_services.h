// WEB NTP, WEB PING and WEB UDP, and the UDP server.
#pragma once

#include "firmware/interpreter/text.h"
#include "firmware/system/interrupts/interrupts.h"

namespace fw {

void cmd_ntp(Text text);
void cmd_ping(Text text);
void cmd_udp(Text text);
void open_udp_server(); // on OPTION UDP SERVER PORT, once connected
InterruptRoutine UdpInterruptDue();

} // namespace fw
