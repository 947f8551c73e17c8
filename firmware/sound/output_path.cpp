/*
 * Carries sound from its source to the PWM or I2S output through two buffers that are filled and
 * played in turn, and programs the sample rate. A starter allocates the buffers, fills and
 * converts the first one, and calls StartSwing, which sets the shared counters and starts the
 * slice. From then on checkWAVinput has to be called often enough to refill the idle buffer before
 * the other runs out. It also notices the end of a file and moves an album on.
 */
#include "firmware/sound/output_path.h"

#include <algorithm>

#include "firmware/interpreter/heap.h"
#include "firmware/sim/sdk/pio.h"
#include "firmware/sim/sdk/pwm.h"
#include "firmware/sound/player.h"
#include "firmware/sound/sources.h"
#include "firmware/sound/vs1053.h"
#include "firmware/storage/files/sd_card.h"
#include "firmware/system/options/option_record.h"

namespace fw {

constinit int16_t* sbuff1 = nullptr;
constinit int16_t* sbuff2 = nullptr;
// Values in each buffer, indexed by the buffer numbers 1 and 2.
constinit volatile int bcount[3] = {};
constinit volatile int swingbuf = 0;
constinit volatile int nextbuf = 0;
constinit volatile int ppos = 0;
constinit volatile int playreadcomplete = 0;
constinit int wav_filesize = 0;
constinit volatile uint16_t audiorepeat = 1;
constinit volatile bool mono = false;
// The rate last programmed, or -1 for none.
constinit int AudioCurrentRate = -1;
constinit int PWM_FREQ = 44'100;
constinit uint16_t AUDIO_SLICE = 0;
constinit volatile uint16_t AUDIO_WRAP = 0;

namespace {

constexpr int kFramesPerVolumeStep = 11;

// The conversions share their frame counter and the volume steps; `scale` maps one sample at one volume.
template <typename Scale>
void ConvertFrames(int16_t* dst, const int16_t* src, int count, Scale scale)
{
    // Works on left and right pairs; an odd last value is left unconverted.
    for (int value = 0, frame = 0; value + 1 < count; value += 2) {
        // The volume moves one step every 11 frames, about a quarter of a millisecond at 44,100
        // Hz, so a change glides instead of clicking.
        if (++frame % kFramesPerVolumeStep == 0) {
            StepTowards(vol_left, vol_target_left);
            StepTowards(vol_right, vol_target_right);
        }
        dst[value] = scale(src[value], mapping[vol_left]);
        dst[value + 1] = scale(src[value + 1], mapping[vol_right]);
    }
}

} // namespace

void StepTowards(int& volume, int target)
{
    volume += volume < target ? 1 : volume > target ? -1 : 0;
}

int16_t* PlayBuffer(int n)
{
    return n == 1 ? sbuff1 : sbuff2;
}

// Turns signed samples into 12-bit levels around 2,048. At a gain of 2,000, silence gives 2,048,
// 32,767 gives 4,095 and -32,768 gives 0.
void iconvert(int16_t* dst, const int16_t* src, int count)
{
    ConvertFrames(dst, src, count,
                  [](int sample, int gain) { return static_cast<int16_t>((sample * gain / 2000 + 32768) >> 4); });
}

// Samples stay signed 16-bit here. Source and destination are in the opposite order to iconvert.
void i2sconvert(const int16_t* src, int16_t* dst, int count)
{
    ConvertFrames(dst, src, count, [](int sample, int gain) { return static_cast<int16_t>(sample * gain / 2048); });
}

void ConvertForOutput(int16_t* buffer, int count)
{
    if (HasI2sOutput())
        i2sconvert(buffer, buffer, count);
    else
        iconvert(buffer, buffer, count);
}

// Works from the end, because frame n goes to 2n and 2n + 1: going forward, frame 1 would be
// overwritten before it was read. The buffer must have room for 2 * frames values.
void WidenMono(int16_t* buffer, int frames)
{
    for (int frame = frames - 1; frame >= 0; --frame)
        buffer[2 * frame] = buffer[2 * frame + 1] = buffer[frame];
}

void apply_audio_rate(int rate)
{
    // Clock cycles for each output frame, less one: 252,000 kHz at 44,100 Hz gives 5,713. The rate
    // must not be 0.
    const int wrap = static_cast<int>(int64_t{Option.CPU_Speed} * 1000 / rate - 1);
    AUDIO_WRAP = static_cast<uint16_t>(wrap);
    pwm_set_wrap(AUDIO_SLICE, AUDIO_WRAP);
    if (HasPwmOutput()) {
        // Rests both channels near half the period: a wrap of 5,713 gives 2,789.
        const auto level = static_cast<uint16_t>((static_cast<uint16_t>(wrap / 2) * 4000) >> 12);
        pwm_set_both_levels(AUDIO_SLICE, level, level);
    }
    pwm_clear_irq(AUDIO_SLICE);
    if (HasI2sOutput()) {
        // The bit clock takes 128 cycles a frame. At 252 MHz and 22,050 Hz the divider is 89.29,
        // stored as 89 and 73/256.
        const float divider = (Option.CPU_Speed * 1000.0f) / (static_cast<float>(rate) * 128);
        const int whole = static_cast<int>(divider) & 0xFFFF;
        const int fraction = whole ? static_cast<int>((divider - static_cast<float>(whole)) * 256) & 0xFF : 0;
        pio_hw(kI2sPio).sm[kI2sMachine].clkdiv = static_cast<uint32_t>(whole) << 16 | static_cast<uint32_t>(fraction)
                                                                                          << 8;
    }
}

void setrate(int rate)
{
    if (rate == AudioCurrentRate)
        return;
    AudioCurrentRate = rate;
    // A rate of -1 leaves the hardware alone but forgets the old rate, so the next call programs
    // it even if it is the same.
    if (rate != -1)
        apply_audio_rate(rate);
}

// Programs the current rate again, which setrate would skip as unchanged.
void ResetAudioRate()
{
    if (AudioCurrentRate > 0)
        apply_audio_rate(AudioCurrentRate);
}

// 8,000 with a minimum of 44,100 gives 48,000 and a repeat of 6. The rate must be positive, or the
// sum would never reach the minimum.
int RepeatedRate(int rate, int minimum)
{
    int sum = rate;
    audiorepeat = 1;
    while (sum < minimum) {
        sum += rate;
        audiorepeat = static_cast<uint16_t>(audiorepeat + 1);
    }
    return sum;
}

void EnableAudioInterrupt(bool on)
{
    pwm_set_irq_enabled(0, AUDIO_SLICE, on);
}

void StartAudioSlice()
{
    EnableAudioInterrupt(true);
    pwm_set_enabled(AUDIO_SLICE, true);
}

void AllocatePlayBuffers(int bytes)
{
    FreePlayBuffers();
    sbuff1 = static_cast<int16_t*>(GetMemory(bytes));
    sbuff2 = static_cast<int16_t*>(GetMemory(bytes));
    bcount[1] = 0;
    bcount[2] = 0;
    ppos = 0;
    swingbuf = 1;
    nextbuf = 2;
    playreadcomplete = 0;
}

void FreePlayBuffers()
{
    FreeMemorySafe(&sbuff1);
    FreeMemorySafe(&sbuff2);
}

// Everything the interrupt reads is set before the slice starts. Buffer 2 is still empty, and
// swingbuf differing from nextbuf makes the next checkWAVinput fill it.
void StartSwing(Play state, int count)
{
    bcount[1] = count;
    bcount[2] = 0;
    wav_filesize = count;
    ppos = 0;
    swingbuf = 1;
    nextbuf = 2;
    CurrentlyPlaying = state;
    StartAudioSlice();
}

namespace {

// The count of values put into `buffer`, already in the output's format, or -1 for a state that fills nothing.
int FillForPwmOrI2s(int n, int16_t* buffer)
{
    int count = -1;
    bool converts = true;
    switch (CurrentlyPlaying) {
    case Play::Wav:
    case Play::Flac:
    case Play::Mp3:
        count = ReadDecodedFrames(buffer);
        NoteDiskActivity();
        break;
    case Play::Mod: count = RenderModule(buffer, kMaxFrames); break;
    case Play::Array: count = readarray(buffer); break;
    case Play::Sample: count = readsamplearray(buffer); break;
    case Play::Tone: count = fillToneBuffer(buffer); break;
    case Play::Sound:
        count = fillSoundBuffer(buffer);
        // fillSoundBuffer already applies the output format, so a second conversion would distort
        // it.
        converts = false;
        break;
    case Play::Bbc: fillBBCSwing(n); return bcount[n];
    default: return -1;
    }
    if (converts)
        ConvertForOutput(buffer, count);
    return count;
}

// Ends a file's play, or goes on with the album.
void AtEndOfFile()
{
    // wav_filesize keeps the count of the latest fill, so 0 means that the file had nothing more
    // to give.
    if (wav_filesize > 0 || !PlaysFile(CurrentlyPlaying))
        return;
    if (trackplaying >= trackstoplay)
        playreadcomplete = 1;
    else
        PlayAlbumTrack(trackplaying + 1);
}

} // namespace

void checkWAVinput()
{
    audio_checks();
    if (playreadcomplete == 1)
        return;
    // Equal numbers mean that the idle buffer is already filled. When the output moves to the
    // other buffer they differ, and the one it has left is due.
    if (swingbuf != nextbuf) {
        const int n = swingbuf == 2 ? 1 : 2;
        const int count = HasCodec() ? FillCodecBuffer(n) : FillForPwmOrI2s(n, PlayBuffer(n));
        // A paused source fills nothing, and the buffer stays due.
        if (count >= 0) {
            wav_filesize = count;
            bcount[n] = count;
            // Set after the data and its count are in place, which marks the buffer as filled.
            nextbuf = swingbuf;
        }
    }
    AtEndOfFile();
}

} // namespace fw
