// MEMORY SHARE: a block of one board's memory streamed over and over into a block of another's, through a parallel
// bus that a PIO state machine and two chained DMA channels run on each board.
#pragma once

#include "firmware/interpreter/text.h"

namespace fw {

// MEMORY SHARE HOST | CLIENT | STOP [HOST | CLIENT] ...
void cmd_memory_share(Text arguments);

// Stops the host direction, then the client direction. Also at every pin reset.
void MemoryShareStop();

} // namespace fw
