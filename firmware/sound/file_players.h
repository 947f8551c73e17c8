// The starters of the file players, for PLAY, the album and the file manager. Each takes a name with its drive and
// returns with the play running, or raises an error. Firmware thread.
#pragma once

#include <cstdint>

namespace fw {

void wavcallback(const char* name);
// A WAV image in memory, which must outlive the play; nothing happens without a PWM or I2S output, or while
// anything plays.
void PlayMemWav(const uint8_t* data, int size);
void flaccallback(const char* name);
void mp3callback(const char* name, uint32_t position); // the position only with a VS1053
void midicallback(const char* name);
void modcallback(const char* name);

} // namespace fw
