// The VS1053 as the player's output: the starters that put the player into codec mode, the codec's part of the
// refill and of the audio interrupt, and the PLAY forms of the codec alone.
#pragma once

#include <cstdint>

#include "firmware/sound/player_state.h"

namespace fw {

extern volatile uint16_t VSbuffer; // the codec's fill level, as the interrupt last read it

// Starts the codec for a file now open, or for MOD music.
void playvs1053(Play state);
// Starts the codec for synthesised PCM; nothing while it is open already (state 22).
void playimmediatevs1053(Play state);
// Fills play buffer n in codec bytes; the count, or -1 for a state that fills nothing.
int FillCodecBuffer(int n);
// The codec's part of the audio interrupt. Tick thread.
void FeedCodec();
// Resets a codec that is open and forgets the stream.
void CloseCodec();
void setVolumes(int left, int right);

} // namespace fw
