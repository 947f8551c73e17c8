// The firmware's ends of the two byte rings that stand for the console cable. Both survive reboots.
#pragma once

#include <cstdint>
#include <string_view>

namespace fw {

int host_rx_available();
int host_rx_read(char* buffer, int n);

int host_tx_space();
// Waits while the ring is full.
void host_tx_put(char c);
// Never waits: what does not fit is dropped.
void PutConsoleTextOrDrop(std::string_view text);

// Records that the firmware has just looked for console input, which is how the host knows that it waits.
void qln_rx_polled();
bool PolledForInputRecently();

} // namespace fw
