#pragma once

#include "firmware/system/interrupts/interrupts.h"

// clang-format off
namespace fw { // for firmware/system
inline void StartI2sAudio() {} // end of start-up: start_i2s when the options name I2S pins
inline void PollAudioPlayer() {} // background: checkWAVinput while something plays
inline void ResetAudioRate() {}
inline InterruptRoutine PlayInterruptDue() { return nullptr; }
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // for firmware/storage
inline void CloseAudio(bool) {}
} // namespace fw (for firmware/storage)
// clang-format on (storage)

#include "firmware/interpreter/errors.h"

// clang-format off
namespace fw { // for firmware/storage/file_manager: FM's player. Names are values, never statement text.
inline bool AudioIsPlaying() { return false; } // CurrentlyPlaying != P_NOTHING
inline void PlayAudioFile(const char* /*full name*/, int /*1 wav, 2 flac, 3 mp3, 4 midi, 5 mod*/) { error("Not built yet"); } // wavcallback ... modcallback
inline void PlayAudioTrackList(const char* const* /*full names*/, int /*count, at most 20*/) { error("Not built yet"); } // alist, trackstoplay, PlayAlbumTrack(0)
inline bool AudioTrackListPlaying() { return false; } // alist set and CurrentlyPlaying is WAV, FLAC, MP3 or MIDI
inline int AudioTrackPlaying() { return 0; } // trackplaying
inline int AudioTrackCount() { return 0; } // trackstoplay + 1
inline const char* AudioTrackName(int /*index*/) { return ""; } // alist slot
inline void PlayAudioTrack(int /*index*/) { error("Not built yet"); } // PlayAlbumTrack
inline int AudioTargetVolume() { return 100; } // vol_target_left
inline void SetAudioTargetVolume(int /*0 to 100*/) {} // both targets, and the VS1053's volume while it plays
} // namespace fw (for firmware/storage/file_manager)
// clang-format on

// clang-format off
namespace fw { // for firmware/interpreter
inline void BBCSoundRelease() {} // the heap is about to be wiped
} // namespace fw (for firmware/interpreter)
// clang-format on (interpreter)

// clang-format off
namespace fw { // for firmware/devices/pins
inline void InitAudioOutput(int /*wrap*/) {} // start-up, pins and slice ready: AUDIO_SLICE, AUDIO_WRAP, AUDIO_SPI, AudioOutput(2000, 2000)
inline void on_pwm_wrap() {}
} // namespace fw (for firmware/devices/pins)
// clang-format on (pins)

#include "firmware/interpreter/errors.h"

// clang-format off
namespace fw { // for firmware/system
inline bool optionfastaudio = false;
inline const char* PlayerStateName() { return "OFF"; } // KX.INFO(SOUND): PlayingStr[CurrentlyPlaying]
inline const char* PlayingTrackName() { return "OFF"; } // KX.INFO(TRACK)
inline int BBCSoundFree(int /*channel, -1 for all*/) { error("Not built yet"); }
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // for firmware/statements
inline void ForgetPlayInterrupt() {} // by do_end: the WAV interrupt routine and its completion flag
} // namespace fw (for firmware/statements)
// clang-format on (statements)

// clang-format off
namespace fw { // for firmware/graphics
inline void CheckAudio() {} // keeps playback fed during long work
} // namespace fw (for firmware/graphics)
// clang-format on
