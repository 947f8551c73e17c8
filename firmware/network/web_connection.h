// The WiFi layer's services to the network commands.
#pragma once

namespace fw {

// Set while a TCP client's receive callback runs: the heartbeat leaves the LED alone then.
inline bool WebInCallback = false;

void WebConnect();
// A network callback never raises an error: it keeps the first message here until the main flow raises it.
void web_async_set_error(const char* message);
void web_async_check_error();
int wifi_country_from_string(const char* text);
unsigned wifi_country_to_cyw43(int index);

// Once connected: the servers that the options ask for.
void StartNetworkServers();
// Once a millisecond from the pump: the servers' time-outs and, with flag 1, the telnet flush.
void NetworkHousekeeping(int flag);

} // namespace fw
