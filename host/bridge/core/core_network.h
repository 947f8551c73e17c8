// What the host has seen of a network core's side of the simulated LAN. GUI thread only.
#pragma once

#include <cstdint>

namespace host {

// The board's IPv4 address, first octet in the top byte, as the core last reported it; 0 before it has joined.
uint32_t CoreBoardAddress();

} // namespace host
