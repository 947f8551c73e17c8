// The host's sound engine: any number of sounds mixed into the PC's sound output at 44,100 Hz stereo.
//
// A sound is a WAV image decoded once into memory, or a source that renders as it plays (a file, a module, a
// synthesiser). The mixer runs on a thread of its own and keeps to the wall clock, so a sound ends on time whether or
// not a device plays it (see platform/sound_output.h for the sinks). While nothing plays, nothing is pushed, so the
// core's own sound output is left alone. Everything here is called from the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace host {

inline constexpr int kMixRate = 44'100;

// Renders on the mixer's thread, under the mixer's lock.
class SoundSource {
public:
    virtual ~SoundSource() = default;
    // Up to `frames` stereo frames at kMixRate; fewer means the source has ended.
    virtual int Render(int16_t* pcm, int frames) = 0;
    // Back to the start; false when it cannot, and a looped sound then ends.
    virtual bool Rewind() { return false; }
};

using SoundHandle = int; // 0 = none

// Starts the mixer once. False when the PC's sound output could not be had; every sound then fails to load.
bool StartSoundEngine();
bool IsSoundEngineRunning();

// 0 when the image is no WAV file or the engine is not running.
SoundHandle LoadSoundImage(std::span<const uint8_t> wav);
SoundHandle LoadSoundSource(std::unique_ptr<SoundSource> source);
void FreeSound(SoundHandle sound);
bool IsSoundValid(SoundHandle sound);

// From the start, once or looped, at a volume of 0 to 100.
void PlaySound(SoundHandle sound, bool looped, int volume);
void StopSound(SoundHandle sound);
void PauseSound(SoundHandle sound, bool paused);
void SetSoundVolume(SoundHandle sound, int volume);
// Started, not stopped and not yet at its end; a paused sound still plays.
bool IsSoundPlaying(SoundHandle sound);
// Milliseconds played since the start.
int64_t SoundPositionMs(SoundHandle sound);

// Runs `work` on the sound's source under the mixer's lock: for a synthesiser that takes messages.
void WithSoundSource(SoundHandle sound, const std::function<void(SoundSource&)>& work);

} // namespace host
