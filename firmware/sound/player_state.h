// The state of the one audio player, shared by the PLAY forms, the refill and the audio interrupt.
//
// The interrupt runs on the tick thread while the firmware thread is parked, so it never sees a half-written field;
// each field still has one writer at a time (see output_path.h). What the interrupt reads is volatile.
#pragma once

#include <array>
#include <cstdint>

#include "firmware/system/interrupts/interrupts.h"

namespace fw {

// The values are those that KX.INFO(SOUND) names through PlayingStr; each playing state has its paused form below 9.
enum class Play : int {
    PausedTone = 0,
    PausedFlac = 1,
    PausedMp3 = 2,
    PausedSound = 3,
    PausedMod = 4,
    PausedArray = 5,
    PausedWav = 6,
    PausedSample = 7,
    PausedBbc = 8,
    Stopping = 9, // inside StopAudio, while the output settles
    Off = 10,
    Tone = 11,
    Sound = 12,
    Wav = 13,
    Flac = 14,
    Mp3 = 15,
    Midi = 16,
    Mod = 18,
    Stream = 19,
    Array = 20,
    Sample = 21,
    CodecOpen = 22, // the VS1053 left open after a tone, a sound or a BBC sound
    Bbc = 23,
};

extern volatile Play CurrentlyPlaying;
extern const char* const PlayingStr[24];

inline bool IsPaused(Play state)
{
    return static_cast<int>(state) < static_cast<int>(Play::Stopping);
}
bool PlaysFile(Play state); // WAV, FLAC, MP3 or a MIDI file

// The end of play: the routine to run, and whether it is due.
extern InterruptRoutine WAVInterrupt;
extern volatile bool WAVcomplete;

constexpr int kTrackNameSize = 128;
extern char WAVfilename[kTrackNameSize]; // drive letter, ":" and full path

// The album: 20 entries of 128 bytes, each "X:/path/name".
constexpr int kAlbumTracks = 20;
extern char (*alist)[kTrackNameSize];
extern int trackstoplay; // the index of the last entry
extern int trackplaying;

// PLAY VOLUME sets the targets; the conversions move the volumes in use towards them.
extern int vol_left, vol_right, vol_target_left, vol_target_right;
extern int WAV_fnbr; // the file being played, 0 for none

// The perceptual volume law: gain in thousandths of 2000 by volume 0 to 100.
extern const std::array<int, 101> mapping;

// The output that OPTION AUDIO chose.
bool HasPwmOutput();
bool HasI2sOutput();
bool HasCodec(); // a VS1053
bool HasAudioOutput();

} // namespace fw
