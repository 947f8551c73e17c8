// PLAY TONE: a sine on each side, for a time or without end.
#include "firmware/sound/tones.h"

#include <cmath>

#include "firmware/interpreter/basic.h"
#include "firmware/sound/output_path.h"
#include "firmware/sound/play_forms.h"
#include "firmware/sound/player.h"
#include "firmware/sound/sine_table.h"
#include "firmware/sound/sources.h"
#include "firmware/sound/vs1053.h"

namespace fw {

constinit uint64_t SoundPlay = 0;

namespace {

constexpr int kToneFrames = 176;
constexpr float kTableSize = 4096;
constexpr float kMaxToneHz = 22050;

constinit float PhaseM_left = 0;
constinit float PhaseM_right = 0;
constinit float PhaseAC_left = 0;
constinit float PhaseAC_right = 0;

// A table value of 2000 comes out as 0, so the samples swing around zero. One subtraction is
// enough to wrap the phase as long as the step stays below 4096, that is, while the pitch is below
// PWM_FREQ.
int16_t NextSine(float& phase, float step)
{
    const auto value = static_cast<int16_t>(SineTable[static_cast<int>(phase)] * 16 - 32000);
    phase += step;
    if (phase >= kTableSize)
        phase -= kTableSize;
    return value;
}

// The frames of a tone of that length, cut to whole cycles of the left tone so that it ends at a zero crossing.
uint64_t ToneFrames(double seconds, float left)
{
    const double frames = seconds * PWM_FREQ;
    // Slow tones keep their full length, and a pitch of 0 never reaches the division below.
    if (left < 10)
        return static_cast<uint64_t>(frames);
    // Were PWM_FREQ 44,100, 125 ms at 441 Hz would be 5512.5 frames; 55 whole cycles of 100 frames
    // fit, so the result is 5500.
    const double cycle = PWM_FREQ / static_cast<double>(left);
    const auto cycles = static_cast<uint64_t>(frames / cycle);
    return static_cast<uint64_t>(static_cast<double>(cycles) * cycle);
}

} // namespace

int PrepareFirstBuffer(int16_t* buffer, int count)
{
    // The codec counts bytes, two for each 16-bit value; otherwise the samples are converted in
    // place and counted as values.
    if (HasCodec())
        return count * 2;
    ConvertForOutput(buffer, count);
    return count;
}

int fillToneBuffer(int16_t* buffer)
{
    int frame = 0;
    // The last frame and the end mark can fall in the same call, which then returns fewer than 352
    // values. In mono the right phase stands still.
    for (; SoundPlay != 0 && frame < kToneFrames; ++frame) {
        --SoundPlay;
        const int16_t left = NextSine(PhaseAC_left, PhaseM_left);
        buffer[2 * frame] = left;
        buffer[2 * frame + 1] = mono ? left : NextSine(PhaseAC_right, PhaseM_right);
    }
    if (SoundPlay == 0)
        playreadcomplete = 1;
    return 2 * frame;
}

// PLAY TONE left, right [, duration [, interrupt]]
void PlayTone(Text text)
{
    const Arguments args(text, 8);
    if (args.size() < 2 || args.size() > 4)
        StandardError(Err::ArgumentCount);
    mono = false;
    RequireState({Play::Off, Play::Tone, Play::PausedTone, Play::Stopping, Play::CodecOpen});
    const auto left = static_cast<float>(args.Number(0));
    const auto right = static_cast<float>(args.Number(1));
    if (left == right && vol_target_left == vol_target_right)
        mono = true;
    if (left < 0 || left > kMaxToneHz || right < 0 || right > kMaxToneHz)
        error("Valid is 0Hz to 20KHz");

    // All ones also counts down in fillToneBuffer, but is too large to reach 0 in practice.
    uint64_t frames = ~uint64_t{0};
    if (args.size() >= 3) {
        const int64_t ms = args.Int(2, 0, INT32_MAX);
        SetEndInterrupt(args.size() == 4 ? args[3] : nullptr);
        if (ms == 0)
            return;
        frames = ToneFrames(static_cast<double>(ms) / 1000, left);
    } else {
        SetEndInterrupt(nullptr);
    }

    // The interrupt stays off while the steps and the frame count change together; the path for a
    // running tone turns it on again itself.
    EnableAudioInterrupt(false);
    WAV_fnbr = 0;
    PhaseM_left = left / static_cast<float>(PWM_FREQ) * kTableSize;
    PhaseM_right = right / static_cast<float>(PWM_FREQ) * kTableSize;
    SoundPlay = frames;
    // A tone that sounds or is paused goes on with the new pitch, without a jump in phase.
    if (CurrentlyPlaying == Play::Tone || CurrentlyPlaying == Play::PausedTone) {
        // The old tone may already have counted down to its end, so the end mark is taken back.
        playreadcomplete = 0;
        wav_filesize = 1;
        EnableAudioInterrupt(true);
        return;
    }

    audiorepeat = 1;
    setrate(PWM_FREQ);
    PhaseAC_left = PhaseAC_right = 0;
    if (HasCodec())
        playimmediatevs1053(Play::Tone);
    AllocatePlayBuffers(kToneBufferBytes);
    const int count = PrepareFirstBuffer(sbuff1, fillToneBuffer(sbuff1));
    StartSwing(Play::Tone, count);
}

} // namespace fw
