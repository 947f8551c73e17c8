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
