// The output end of the player: the audio slice's wrap interrupt takes the next frame out of the play buffers and
// hands it to the PWM pins, a dual DAC on SPI, the I2S state machine or the VS1053. It runs on the tick thread.
#pragma once

#include <cstdint>

namespace fw {

// The PWM and DAC outputs take levels 0 to 4095, 2000 being silence.
using AudioOutputRoutine = void (*)(uint16_t left, uint16_t right);
extern AudioOutputRoutine AudioOutput;
void DefaultAudio(uint16_t left, uint16_t right);
void SPIAudio(uint16_t left, uint16_t right);

// One frame from the play buffers: 1 when the play has ended, 0 for a frame, -1 for none.
int advance_swing_buffer(int& left, int& right);

} // namespace fw
