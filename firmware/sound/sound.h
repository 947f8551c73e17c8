// What the rest of the firmware needs of the sound player.
#pragma once

#include "firmware/sound/output_path.h"
#include "firmware/sound/player.h"

namespace fw {

// At the end of start-up: the I2S output, when the options name its pins.
void StartI2sAudio();

// KX.INFO(BBC BUFFER [channel]): free places in a channel's queue, or the fewest of all with -1.
int BBCSoundFree(int channel);
// The heap is about to be wiped.
void BBCSoundRelease();

} // namespace fw
