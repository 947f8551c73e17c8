// WS2812 and BITSTREAM of the host interpreter. Neither makes real pulses: WS2812 fills the LED strings that the
// WS2812 window draws, and BITSTREAM logs its train and leaves the pin at its last level.
#pragma once

namespace host {

// WS2812 type, pin, count, colours%()  or  WS2812 type, pin, 1, colour
void StmtWs2812();

// BITSTREAM pin, count, array%()
void StmtBitstream();

} // namespace host
