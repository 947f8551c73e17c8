// What the rest of the firmware needs of the sound player.
#pragma once

#include "firmware/sound/player.h"

namespace fw {

// At the end of start-up: the I2S output, when the options name its pins.
void StartI2sAudio();

// KX.INFO(BBC BUFFER [channel]): free places in a channel's queue, or the fewest of all with -1.
int BBCSoundFree(int channel);
// The heap is about to be wiped.
void BBCSoundRelease();

// The refill of the playing buffers. Called by the background poll, CheckAudio, the waits of the players and the
// touch panel's slow reads.
void checkWAVinput();

// After a change of CPU speed: the sample rate programmed again.
void ResetAudioRate();

// The audio interrupt, on the tick thread (audio_interrupt.cpp), and the output that start-up reserves for it.
void on_pwm_wrap();
void InitAudioOutput(int wrap);

} // namespace fw
