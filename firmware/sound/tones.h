// State of the synthesised sounds that other parts of the player read. Firmware thread.
#pragma once

#include <cstdint>

namespace fw {

// TONE: frames still to play; all ones for a tone without end.
extern uint64_t SoundPlay;

// The first buffer of a synthesised sound, in the output's format; the count to give it (bytes for the VS1053).
int PrepareFirstBuffer(int16_t* buffer, int count);

// PLAY SOUND's channel generator: one value of channel `channel` (0 to 3); `which` 0 or 1 is the left or right side
// scaled by its volume around 0, 2 or 3 the same unscaled around 2000.
int getsound(int channel, int which);
int blep_square(int level, float phase, float step);

} // namespace fw
