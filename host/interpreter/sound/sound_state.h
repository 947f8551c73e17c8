// The host interpreter's sound: ten synthesised channels, the file, module and media sounds, and what PLAY is doing.
// PLAY statements, the Tone Picker and the sound service share it, all on the GUI thread.
#pragma once

#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/sound/mixer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

inline constexpr int kSoundChannels = 10;
inline constexpr int kLeftToneChannel = 8;  // PLAY TONE, PLAY SAMPLE and the Tone Picker; 9 is the right one
inline constexpr int kModSampleSlots = 4;

struct SampleVoice {
    std::vector<double> samples; // up to 4096
    int64_t attack = 0, decay = 0, release = 0; // ms
    double sustain = 0.0;                       // 0..1
    int64_t start_time = 0;
    int64_t release_start = 0; // 0 = not released
    double release_level = 0.0;
    bool finished = false;
};

struct SoundChannels {
    std::array<SoundHandle, kSoundChannels> sound{};
    std::array<int, kSoundChannels> side{};  // 0 left, 1 right, 2 both
    std::array<int, kSoundChannels> level{}; // PLAY SOUND 0..25, channels 0..7
    std::array<double, kSoundChannels> gain{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int left_volume = 100;
    int right_volume = 100;
    SoundHandle file_sound = 0;   // PLAY WAV or FLAC
    SoundHandle module = 0;       // PLAY MODFILE
    std::string module_path;
    SoundHandle media_player = 0; // PLAY MP3 or MIDIFILE
    std::string media_path;
    int64_t media_end_time = 0, media_time_left = 0;
    bool media_seen_playing = false;
    std::array<SoundHandle, kModSampleSlots> sample_sounds{}; // PLAY MODSAMPLE
    std::string play_state = "OFF";
    int64_t next_sample_time = 0;
    int64_t tone_time_left = 0;
};

struct PlayInterrupts {
    std::string tone, sample, file, module, speech;
};

struct PlayFolder {
    std::vector<std::string> files;
    int index = 0; // 1-based; the folder plays while files is not empty
};

struct HaltedMp3 {
    std::string path;
    int64_t position = 0;
};

inline SoundChannels g_SoundChannels;
inline bool g_SoundPaused = false;
inline bool g_SoundAvailable = false;
inline int64_t g_ToneEndTime = 0;
inline PlayInterrupts g_PlayInterrupts;
inline PlayFolder g_PlayFolder;
inline HaltedMp3 g_HaltedMp3;
inline std::array<SampleVoice, 2> g_SampleVoices;
inline int64_t g_SampleGeneration = 0;
inline std::array<int, 4096> g_WaveTable{};
inline int64_t g_WaveTableGeneration = 0;

// The PLAY finished interrupt, a source of its own.
inline InterruptFlag g_PlayInterrupt;

// Starts the sound engine once and records whether it works.
void StartHostSound();

int GetChannelVolume(int channel);
int GetMasterVolume();
void PlayChannelSound(int channel, SoundHandle sound);
void FreeChannelSound(int channel);
void StopAllSound();
// Stops everything and puts the volumes back to 100 and 100: the start of every run.
void ResetSoundState();

// Starts, retunes or (below 1 Hz) silences tone channel 8 + side.
void StartTone(int side, double frequency);
// After PLAY VOLUME or a change of the mute setting.
void ApplySoundVolumes();

// Queues the routine for the PLAY interrupt and clears the name, unless `keep`.
void RaisePlayInterrupt(std::string& routine, bool keep = false);

// The tone synthesiser's cached sound of one repeating wave; 0 when none can be made.
SoundHandle BuildToneWav(int channel, char type, double frequency, int side, double amplitude);
// The WAV image that BuildToneWav plays, without the cache: for the tests and for the record.
std::vector<uint8_t> SynthesiseToneImage(char type, double frequency, int side, double amplitude);

} // namespace host

namespace host {

// x with at most `decimals` decimals, without trailing zeros or a trailing point: 440, 32.7, 4186.01.
std::string FormatTrimmedDecimal(double x, int decimals = 2);

} // namespace host
