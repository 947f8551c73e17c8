// The PLAY statement and the life of the one audio player: starting, pausing, stopping, ending and tearing down.
// Firmware thread.
#pragma once

#include <initializer_list>

#include "firmware/interpreter/text.h"
#include "firmware/sound/player_state.h"

namespace fw {

// Stops the output without freeing anything; the PWM output is ramped back to its mid level first.
void StopAudio();
// Stops and frees all that playing holds; with `forget_album` the album too. Also for RUN, NEW, END, LOAD and the
// others that must leave no sound behind.
void CloseAudio(bool forget_album);
// Ends a play whose data has all been played. Ends each play once.
void audio_checks();
// Gives up a file that cannot be played: closes its decoder and file, then raises the message.
[[noreturn]] void audio_refuse(const char* message, int value);
// Keeps the buffers fed during long work.
void CheckAudio();
// Plays entry `index` of the album; false when there is no such playable entry.
bool PlayAlbumTrack(int index);
// Whether `text` is exactly that keyword.
bool OptionLetter(Text text, const char* letter);

// "Sound output in use for $" unless the player is in one of the states.
void RequireState(std::initializer_list<Play> accepted);
// The file forms first close a VS1053 that a tone left open.
void CloseOpenCodec();
// The interrupt argument of a starter; "No program running" at the prompt. Clears the end flag either way.
void SetEndInterrupt(Text argument);

// For the background poll, the interrupt dispatcher, END and KX.INFO.
void PollAudioPlayer();
InterruptRoutine PlayInterruptDue();
void ForgetPlayInterrupt();
const char* PlayerStateName();
const char* PlayingTrackName();

extern bool optionfastaudio;

} // namespace fw
