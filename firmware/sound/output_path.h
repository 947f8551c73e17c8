// The way every PLAY source reaches the output: two play buffers, filled by the firmware thread while the audio
// interrupt plays the other one, the sample formats of the outputs, the volume law and the sample rate.
//
// Hand-over: a source starts with buffer 1 filled, `swingbuf` 1 and `nextbuf` 2. The refill fills the buffer that is
// not playing whenever `swingbuf` differs from `nextbuf`, sets its count last and copies `swingbuf` into `nextbuf`.
// The interrupt empties the playing buffer, zeroes its count and switches; when the other buffer is still empty it
// plays the same one again (an underrun). With both counts 0 and `playreadcomplete` set it stops its own interrupt,
// and the refill's first step, audio_checks, ends the play. Each field has one writer at a time: the refill writes
// the buffer not playing, its count, `nextbuf` and `wav_filesize`; the interrupt `ppos`, `swingbuf` and the count of
// the buffer it finished; a starter stops the interrupt before it rebuilds the buffers.
//
// Firmware thread, except where a line says otherwise.
#pragma once

#include <cstdint>

#include "firmware/sim/chip/registers.h"
#include "firmware/sound/player_state.h"
#include "firmware/sound/sound.h"

namespace fw {

// Values per buffer: 2048 stereo frames of 16 bits for files, arrays and samples; TONE and SOUND keep theirs short,
// so that a change is heard within 4 ms.
constexpr int kPlayBufferBytes = 8192;
constexpr int kToneBufferBytes = 704;
constexpr int kBbcBufferBytes = 2048;
constexpr int kMaxFrames = 2048;

// Signed 16-bit samples, which the conversion turns into the output's format in place: levels 0 to 4095 around
// 2000 for PWM and a DAC, signed samples for I2S, bytes for the VS1053.
extern int16_t* sbuff1;
extern int16_t* sbuff2;
extern volatile int bcount[3]; // entries 1 and 2: valid values (bytes for the VS1053) in each buffer
extern volatile int swingbuf;  // the buffer playing, 0 for none
extern volatile int nextbuf;
extern volatile int ppos;
extern volatile int playreadcomplete;
extern int wav_filesize;              // the count of the last fill; 0 after a file fill at the end of the file
extern volatile uint16_t audiorepeat; // each sample lasts this many wraps of the audio slice
extern volatile bool mono;            // TONE: the right side repeats the left
extern int AudioCurrentRate;          // -1 for none, which makes the next play program its rate
extern int PWM_FREQ;                  // the rate of synthesised sounds
extern uint16_t AUDIO_SLICE;
extern volatile uint16_t AUDIO_WRAP;

int16_t* PlayBuffer(int n);

// One step of a volume that follows its target.
void StepTowards(int& volume, int target);

// A signed sample in -32768 to 32767 becomes a level 0 to 4095. Every 11th frame moves each volume one step towards
// its target. `count` counts values, two a frame.
void iconvert(int16_t* dst, const int16_t* src, int count);
void i2sconvert(const int16_t* src, int16_t* dst, int count);
// Whichever of the two the output needs. Not for the VS1053, which takes the bytes as they are.
void ConvertForOutput(int16_t* buffer, int count);

// Turns `frames` mono values at the start of the buffer into as many stereo frames.
void WidenMono(int16_t* buffer, int frames);

void setrate(int rate); // nothing when programmed already; -1 only records -1
void apply_audio_rate(int rate);
// ResetAudioRate, for after a change of CPU speed, is declared in sound.h.
// The rate n × rate, n the smallest whole number for which that reaches `minimum`; n goes to `audiorepeat`. The sum
// is made by repeated additions, as a single-precision float for an ARRAY.
int RepeatedRate(int rate, int minimum);

// The audio slice's wrap interrupt, and the slice itself.
void EnableAudioInterrupt(bool on);
void StartAudioSlice();

// Two zeroed buffers of that many bytes, replacing any, with the counters of a fresh start.
void AllocatePlayBuffers(int bytes);
void FreePlayBuffers();

// Buffer 1 holds `count` values: play it, in `state`.
void StartSwing(Play state, int count);

// The refill, checkWAVinput, is declared in sound.h.

// The I2S output's state machine: PIO 2 where there is one.
constexpr int kI2sPio = kPioBlocks - 1;
constexpr unsigned kI2sMachine = 1;

// The audio interrupt, on_pwm_wrap, and InitAudioOutput are declared in sound.h.

} // namespace fw
