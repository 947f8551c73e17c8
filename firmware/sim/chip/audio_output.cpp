// The audio slice as the PC hears it. Every tick calls the firmware's wrap handler as many times as the slice wraps
// in that time, and samples the output after each call: the compare levels for PWM pins, the last levels for a DAC
// on SPI, and for I2S one frame of the state machine's FIFO at each sample period. The frames go to the PC's sound
// output; after the audio interrupt stops, 120 ms of silence follow so that the device does not hold a last buffer.
#include <algorithm>
#include <array>
#include <cmath>

#include "firmware/sim/chip/audio_taps.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/kept.h"
#include "firmware/sim/runtime/tick.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/pwm.h"
#include "platform/sound_output.h"

namespace fw {
namespace {

constexpr uint64_t kMaxElapsedUs = 50'000;
constexpr int kMaxFramesPerTick = 4'096;
constexpr uint32_t kMinTop = 16;
constexpr double kTailSeconds = 0.12;
// A tick that comes late asks for many frames at once while the firmware cannot refill. Frames that would replay a
// buffer are put off instead, up to this much, so that a late tick does not stretch a sound.
constexpr double kMaxDeferredSeconds = 0.05;
constexpr int kI2sFifoWords = 8;

constinit std::array<int16_t, 2 * kMaxFramesPerTick> s_buf{};
constinit double s_due = 0;
constinit uint64_t s_last = 0;
constinit int s_rate = 0;
constinit double s_tail = 0;
constinit volatile bool s_mute = false;

constinit std::array<uint32_t, kI2sFifoWords> fifo{};
constinit int fifo_start = 0;
constinit int fifo_level = 0;

int16_t FromLevel(uint32_t level, uint32_t period)
{
    return static_cast<int16_t>(static_cast<int64_t>(level) * 65'535 / period - 32'768);
}

bool AudioSliceRuns(const AudioWiring& wiring, uint32_t& top)
{
    const unsigned slice = wiring.slice;
    if (!irq_get_exclusive_handler(PWM_IRQ_WRAP_0) || wiring.path == AudioPath::None)
        return false;
    if (slice >= kPwmSlices || !(pwm_hw().irq[0].inte >> slice & 1) || !(pwm_hw().slice[slice].csr & PwmSlice::kEnable))
        return false;
    top = pwm_hw().slice[slice].top & 0xFFFF;
    return true;
}

bool InterruptStillOn(const AudioWiring& wiring)
{
    return pwm_hw().irq[0].inte >> wiring.slice & 1;
}

// One frame of what the output now carries; false when the output has none (a codec decodes by itself).
bool SampleOutput(const AudioWiring& wiring, uint32_t period, int16_t* frame)
{
    const IrqHandler handler = irq_get_exclusive_handler(PWM_IRQ_WRAP_0);
    if (wiring.path == AudioPath::I2s) {
        if (fifo_level < 2)
            handler();
        uint32_t words[2] = {};
        for (uint32_t& word : words) {
            if (fifo_level > 0) {
                word = fifo[fifo_start];
                fifo_start = (fifo_start + 1) % kI2sFifoWords;
                --fifo_level;
            }
        }
        frame[0] = static_cast<int16_t>(words[0] >> 16);
        frame[1] = static_cast<int16_t>(words[1] >> 16);
        return true;
    }
    handler();
    if (wiring.path == AudioPath::Pwm) {
        const uint32_t cc = pwm_hw().slice[wiring.slice].cc;
        frame[0] = FromLevel(cc & 0xFFFF, period);
        frame[1] = FromLevel(cc >> 16, period);
        return true;
    }
    if (wiring.path == AudioPath::Dac) {
        frame[0] = static_cast<int16_t>(LastLeftLevel() * 16 - 32'768);
        frame[1] = static_cast<int16_t>(LastRightLevel() * 16 - 32'768);
        return true;
    }
    return false;
}

// The sound sink, for any producer on the tick thread.
void host_audio_push(const int16_t* pcm, int frames, int rate)
{
    platform::PushSound(pcm, frames, rate);
}

void Send(int frames)
{
    if (!s_mute && frames > 0)
        host_audio_push(s_buf.data(), frames, s_rate);
}

void qln_audio_tick(uint64_t now)
{
    const bool first = s_last == 0;
    const uint64_t elapsed_us = !first && now - s_last <= kMaxElapsedUs ? now - s_last : kTickPeriodUs;
    s_last = now;

    const AudioWiring wiring = CurrentAudioWiring();
    uint32_t top = 0;
    if (!AudioSliceRuns(wiring, top)) {
        s_due = 0;
        if (s_tail > 0 && s_rate > 0) {
            const int frames = static_cast<int>(std::min<double>(
                {std::round(s_rate * static_cast<double>(elapsed_us) / 1e6), s_tail + 1, kMaxFramesPerTick}));
            std::fill_n(s_buf.begin(), 2 * frames, 0);
            Send(frames);
            s_tail -= std::max(frames, 1);
        }
        return;
    }
    if (top < kMinTop)
        return;

    const uint32_t period = top + 1;
    const double rate = wiring.cpu_khz * 1000.0 / period;
    const double due = static_cast<double>(elapsed_us) * rate / 1e6 + s_due;
    const int wanted = static_cast<int>(std::min<double>(due, kMaxFramesPerTick));
    s_tail = rate * kTailSeconds;
    s_rate = static_cast<int>(std::lround(rate));

    int made = 0;
    int calls = 0;
    for (; calls < wanted; ++calls) {
        if (AudioWouldReplay() && due - calls < rate * kMaxDeferredSeconds)
            break;
        if (!SampleOutput(wiring, period, &s_buf[2 * made]) && InterruptStillOn(wiring))
            continue;
        if (!InterruptStillOn(wiring))
            break;
        ++made;
    }
    s_due = due - calls;
    if (!InterruptStillOn(wiring))
        s_due = 0;
    Send(made);
}

void StartOutput()
{
    platform::StartSoundOutput();
}

const TickStep kStep{TickStage::Audio, qln_audio_tick};
const LifecycleHook kStart{Lifecycle::PowerOn, StartOutput};
const LifecycleHook kStop{Lifecycle::Stopped, platform::StopSoundOutput};

} // namespace

int I2sTxLevel()
{
    return fifo_level;
}

void I2sTxPut(uint32_t word)
{
    if (fifo_level == kI2sFifoWords)
        return;
    fifo[(fifo_start + fifo_level) % kI2sFifoWords] = word;
    ++fifo_level;
}

void I2sTxClear()
{
    fifo_start = fifo_level = 0;
}

} // namespace fw

void qln_audio_mute(int on)
{
    fw::s_mute = on != 0;
}
