// The fill routines of the PLAY sources, which the refill calls for the buffer that is not playing. Each returns the
// count of 16-bit values that it wrote and sets `playreadcomplete` when its data is exhausted. Firmware thread.
#pragma once

#include <cstdint>

namespace fw {

int fillToneBuffer(int16_t* buffer);  // up to 176 frames of signed samples
int fillSoundBuffer(int16_t* buffer); // 176 frames in the output's own format
int readarray(int16_t* buffer);
int readsamplearray(int16_t* buffer);
void fillBBCSwing(int n); // fills play buffer n, converted, and sets its count

// WAV, FLAC and MP3: the next 2048 frames, stereo; 0 at the end of the file.
int ReadDecodedFrames(int16_t* buffer);
// MOD music: `frames` frames of 22,050 Hz stereo.
int RenderModule(int16_t* buffer, int frames);

} // namespace fw
