// The PC's sound output: 16-bit stereo frames, left first.
//
// PushSound may be called from work that pre-empts any code of its process (the simulated chip's tick), so it only
// copies into a ring that exists beforehand: it takes no lock, allocates nothing and never waits. A thread of the
// output's own takes the frames from the ring and feeds the sink. Frames that find the ring full are dropped.
//
// The sink is chosen by the environment variable QLN_SOUND_OUTPUT when the thread starts:
//   unset or "device"  the default sound device; with none, the frames are dropped
//   "none"             nothing is played, for machines without sound
//   "wav:PATH"         a 16-bit stereo WAV file, whose header is kept valid after every write. A change of rate
//                      starts a new file: PATH, then PATH with "-2", "-3" ... before its extension.
#pragma once

#include <cstdint>

namespace platform {

// Starts the thread when it is not running. Not from pre-empting work: it may allocate.
void StartSoundOutput();

// Rates outside 2,000 to 200,000 Hz are ignored. Before StartSoundOutput the frames are dropped.
void PushSound(const int16_t* pcm, int frames, int rate);

// Plays what the ring still holds, then ends the thread and closes the sink.
void StopSoundOutput();

} // namespace platform
