// Where the simulated chip picks up the sound of the outputs that have no PWM registers to sample.
#pragma once

#include <cstdint>

namespace fw {

// The joined TX FIFO of the I2S state machine, eight words deep; each frame is a left and a right word, the sample in
// the upper half. The audio tick takes one frame each sample period. Tick thread.
int I2sTxLevel();
void I2sTxPut(uint32_t word);
void I2sTxClear();

} // namespace fw
