/*
 * Feeds the audio hardware from the play buffers, driven by the wrap interrupt of the audio PWM
 * slice. on_pwm_wrap acknowledges the wrap and passes control to one feeder, for I2S, the codec,
 * or PWM and DAC. The I2S and PWM/DAC feeders pull frames through advance_swing_buffer, which
 * shares swingbuf, ppos, bcount and playreadcomplete with the code that refills the buffers.
 * InitAudioOutput has to run first, since it sets the slice, the wrap value and the output
 * routine.
 */
#include "firmware/sound/audio_interrupt.h"

#include "firmware/devices/pins/pin_table.h"
#include "firmware/sim/chip/audio_taps.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/pwm.h"
#include "firmware/sim/sdk/spi.h"
#include "firmware/sound/output_path.h"
#include "firmware/sound/vs1053.h"
#include "firmware/system/options/option_record.h"

namespace fw {

constinit AudioOutputRoutine AudioOutput = DefaultAudio;

namespace {

constexpr uint16_t kMidLevel = 2000;
constexpr int kI2sFifoRoom = 6;

constinit volatile uint16_t left = kMidLevel;
constinit volatile uint16_t right = kMidLevel;
constinit uint16_t AUDIO_SPI = 1;
constinit int repeatcount = 1;
// Last frame sent over I2S; it is sent again whenever no new frame is due or available, paused
// states included.
constinit uint32_t held_left_word = 0;
constinit uint32_t held_right_word = 0;

bool IsSampleState(Play state)
{
    switch (state) {
    case Play::Tone:
    case Play::Sound:
    case Play::Wav:
    case Play::Flac:
    case Play::Mp3:
    case Play::Mod:
    case Play::Array:
    case Play::Bbc: return true;
    case Play::Sample: return kEdition.is_rp2350;
    default: return false;
    }
}

int OtherBuffer(int n)
{
    return n == 1 ? 2 : 1;
}

// Counts down the wraps of one sample; true when the next frame is due now.
bool FrameDue()
{
    // With audiorepeat at 3, two calls return false and the third true. The count starts at 1, so
    // the very first call is due.
    if (--repeatcount > 0)
        return false;
    repeatcount = audiorepeat;
    return true;
}

void StopOwnInterrupt()
{
    pwm_set_irq_enabled(0, AUDIO_SLICE, false);
}

void FeedI2s()
{
    // Words go out in pairs from a level of at most 5, so the FIFO never holds more than 7 and
    // left and right stay in step.
    while (I2sTxLevel() < kI2sFifoRoom) {
        if (IsSampleState(CurrentlyPlaying) && FrameDue()) {
            int l, r;
            const int result = advance_swing_buffer(l, r);
            if (result == 1) {
                StopOwnInterrupt();
            } else if (result == 0) {
                held_left_word = static_cast<uint32_t>(l) << 16;
                held_right_word = static_cast<uint32_t>(r) << 16;
            }
        }
        I2sTxPut(held_left_word);
        I2sTxPut(held_right_word);
    }
}

void FeedPwmOrDac()
{
    if (IsSampleState(CurrentlyPlaying)) {
        if (!FrameDue())
            return;
        int l, r;
        const int result = advance_swing_buffer(l, r);
        if (result == 1)
            return StopOwnInterrupt();
        if (result == 0) {
            left = static_cast<uint16_t>(l);
            right = static_cast<uint16_t>(r);
        }
        // Without a fresh frame the previous levels go out again. A paused play skips both
        // branches and leaves the output where it was.
        AudioOutput(left, right);
    } else if (!IsPaused(CurrentlyPlaying)) {
        left = kMidLevel;
        right = kMidLevel;
        AudioOutput(kMidLevel, kMidLevel);
    }
}

} // namespace

void DefaultAudio(uint16_t l, uint16_t r)
{
    // Scales a 12-bit level to the wrap value: level 2000 with a wrap of 1000 gives 2,000,000 >>
    // 12 = 488. Both channels share one compare register, left in the low half, so a single write
    // updates them together.
    const uint32_t a = (uint32_t{l} * AUDIO_WRAP >> 12) & 0xFFFF;
    const uint32_t b = (uint32_t{r} * AUDIO_WRAP >> 12) & 0xFFFF;
    pwm_hw().slice[AUDIO_SLICE].cc = b << 16 | a;
}

// DAC B takes the right sample and DAC A the left: buffered, gain 1, active.
void SPIAudio(uint16_t l, uint16_t r)
{
    const int block = AUDIO_SPI == 1 ? 0 : 1;
    const unsigned select = GpioOf(Option.AUDIO_CS_PIN);
    // The top four bits are control bits, so a level above 4095 would corrupt them. Each word
    // needs its own select pulse.
    for (const uint16_t word : {static_cast<uint16_t>(r | 0xF000), static_cast<uint16_t>(l | 0x7000)}) {
        gpio_put(select, false);
        spi_write16_blocking(block, &word, 1);
        gpio_put(select, true);
    }
}

int advance_swing_buffer(int& l, int& r)
{
    if (bcount[1] == 0 && bcount[2] == 0 && playreadcomplete == 1)
        return 1;
    if (swingbuf == 0)
        return -1;
    const int playing = swingbuf;
    const int16_t* buffer = PlayBuffer(playing);
    // Mono sources are widened to stereo when their buffer is filled, so every buffer holds pairs.
    int result = -1;
    // The unsigned comparison also rejects a negative position; an empty buffer yields no frame
    // and falls through to the changeover below.
    if (static_cast<unsigned>(ppos) < static_cast<unsigned>(bcount[playing])) {
        l = static_cast<uint16_t>(buffer[ppos]);
        r = static_cast<uint16_t>(buffer[ppos + 1]);
        ppos = ppos + 2;
        result = 0;
    }
    if (ppos == bcount[playing]) {
        const int finished = ppos;
        bcount[playing] = 0;
        ppos = 0;
        swingbuf = OtherBuffer(playing);
        // The other buffer isn't ready though the source has more, so the same one is replayed.
        // Its count is restored and nextbuf asks for the other to be filled.
        if (bcount[swingbuf] == 0 && playreadcomplete == 0) {
            swingbuf = playing;
            nextbuf = OtherBuffer(playing);
            bcount[playing] = finished;
        }
    }
    return result;
}

bool AudioWouldReplay()
{
    const int playing = swingbuf;
    // Mirrors the replay branch of advance_swing_buffer without changing anything: true when the
    // next wrap would take the last pair while the other buffer is still empty. A repeatcount
    // above 1 means that wrap takes no frame.
    if (!IsSampleState(CurrentlyPlaying) || playing == 0 || playreadcomplete != 0 || repeatcount > 1)
        return false;
    return bcount[playing] != 0 && ppos + 2 >= bcount[playing] && bcount[OtherBuffer(playing)] == 0;
}

void on_pwm_wrap()
{
    // Writing a 1 clears the slice's flag; left set, it would raise the interrupt again as soon as
    // the handler returned.
    pwm_hw().intr = 1u << AUDIO_SLICE;
    if (HasI2sOutput())
        return FeedI2s();
    if (HasCodec())
        return FeedCodec();
    FeedPwmOrDac();
}

void InitAudioOutput(int wrap)
{
    AUDIO_SLICE = Option.AUDIO_SLICE;
    AUDIO_WRAP = static_cast<uint16_t>(wrap);
    // A clock pin without a MISO pin means the SPI DAC; with one it means the codec. AUDIO_SPI is
    // stored counting from 1.
    if (Option.AUDIO_CLK_PIN && !Option.AUDIO_MISO_PIN) {
        AUDIO_SPI = static_cast<uint16_t>(SpiBlockOf(Option.AUDIO_CLK_PIN, Option.AUDIO_MOSI_PIN) + 1);
        AudioOutput = SPIAudio;
    } else {
        AudioOutput = DefaultAudio;
    }
    if (!HasCodec())
        AudioOutput(kMidLevel, kMidLevel);
}

uint16_t LastLeftLevel()
{
    // FeedPwmOrDac is what updates this, so with I2S or codec output it stays at 2000.
    return left;
}
uint16_t LastRightLevel()
{
    return right;
}

AudioWiring CurrentAudioWiring()
{
    AudioPath path = AudioPath::None;
    if (Option.audio_i2s_bclk)
        path = AudioPath::I2s;
    else if (Option.AUDIO_L)
        path = AudioPath::Pwm;
    else if (Option.AUDIO_CLK_PIN)
        path = Option.AUDIO_MISO_PIN ? AudioPath::Codec : AudioPath::Dac;
    return {.path = path, .slice = Option.AUDIO_SLICE, .cpu_khz = Option.CPU_Speed};
}

} // namespace fw
