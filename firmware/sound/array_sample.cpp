// PLAY ARRAY: two integer arrays of packed 16-bit samples, played once. PLAY SAMPLE: one cycle in two arrays, looped
// under an attack-decay-sustain-release envelope until PLAY RELEASE lets it fade.
#include <algorithm>

#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sound/output_path.h"
#include "firmware/sound/play_forms.h"
#include "firmware/sound/player.h"
#include "firmware/sound/sources.h"

namespace fw {
namespace {

// Both limits are themselves accepted; ArrayRate and the envelope arithmetic rely on this range,
// which at 10 Hz gives 3200 repeats, within 16 bits.
constexpr float kMinFrequency = 10;
constexpr float kMaxFrequency = 48000;
constexpr int kArrayMinRate = 32000;
// Levels 0 to 2000 are held in 16.16, so full scale is 131,072,000. A level just below it plus the
// largest attack step, also 131,072,000, still fits in 32 bits.
constexpr int32_t kFullLevel = 2000 << 16;

enum class Envelope : int { Idle, Attack, Decay, Sustain, Release };

// Nothing is copied: fills made after the statement has returned still read through these
// pointers, so the arrays must outlive the play.
constinit const uint16_t* leftarray = nullptr;
constinit const uint16_t* rightarray = nullptr;
constinit int arraysize = 0;
constinit int arraypos = 0;

// Oscillator and envelope of one output side, left at index 0. The sides differ in pitch and
// envelope but share the cycle length and the output rate.
struct SampleSide {
    uint32_t sample_phase_inc = 0; // 16.16, in elements
    uint32_t sample_phase = 0;
    Envelope adsr_phase = Envelope::Idle;
    int32_t adsr_level = 0; // 16.16, full scale 2000
    int32_t adsr_attack_inc = 0;
    int32_t adsr_decay_dec = 0;
    int32_t adsr_sustain_level = 0;
    int32_t adsr_release_dec = 0;
};
constinit int sample_cycle_len = 0;
constinit SampleSide sample_side[2] = {};
constinit const int64_t* sample_data[2] = {};

// Both arrays: global, integer and of one size; their element count.
int ParseArrays(Text left, Text right, const int64_t*& left_data, const int64_t*& right_data)
{
    const IntegerArray l = parseintegerarray(left, {.argument = 1, .rank = 1});
    RequireGlobal(l.bytes);
    const IntegerArray r = parseintegerarray(right, {.argument = 2, .rank = 1});
    RequireGlobal(r.bytes);
    // One count serves both sides from here on, so with unequal arrays the shorter one would be
    // read past its end.
    if (l.count != r.count)
        StandardError(Err::ArraySizeMismatch);
    left_data = l.data();
    right_data = r.data();
    return l.count;
}

float GetFrequency(const Arguments& args, int n)
{
    const auto frequency = static_cast<float>(args.Number(n));
    if (frequency < kMinFrequency || frequency > kMaxFrequency)
        error("Invalid frequency 10.0 - 48000.0");
    return frequency;
}

// The rate of an ARRAY: its frequency added to itself until the sum reaches 32000.
int ArrayRate(float frequency)
{
    // At 11025 Hz the sum goes 11025, 22050, 33075, so audiorepeat is 3 and the rate 33075. The
    // interrupt then holds each frame for three wraps, which restores the requested frequency.
    float sum = frequency;
    audiorepeat = 1;
    while (sum < kArrayMinRate) {
        sum += frequency;
        audiorepeat = static_cast<uint16_t>(audiorepeat + 1);
    }
    return static_cast<int>(sum);
}

// The caller must have set the sources and the envelope state first, because the first buffer is
// filled here, before the play starts. Both fill functions write left-right pairs, hence mono is
// off, and count is in 16-bit values, two to a frame.
void StartFirstBuffer(Play state, int (*fill)(int16_t*))
{
    AllocatePlayBuffers(kPlayBufferBytes);
    mono = false;
    const int count = fill(sbuff1);
    ConvertForOutput(sbuff1, count);
    StartSwing(state, count);
}

// Turns times in milliseconds into level steps per frame. An attack of 100 ms at 44 frames per ms
// spans 4400 frames, so its step is 131,072,000 / 4400 = 29,789. A time of 0 gives a step that
// covers the whole distance in one frame.
void SetEnvelope(SampleSide& side, int frames_per_ms, int attack, int decay, int sustain, int release)
{
    const int32_t held = mapping[sustain];
    side.adsr_attack_inc = attack ? kFullLevel / (attack * frames_per_ms) : kFullLevel;
    side.adsr_decay_dec = decay ? ((2000 - held) << 16) / (decay * frames_per_ms) : (2000 - held) << 16;
    side.adsr_sustain_level = held << 16;
    // The step is measured from the sustain level, so a release begun at twice that level takes
    // about twice the set time. With no release time, or a sustain level of 0, the full-scale step
    // silences the side in one frame.
    side.adsr_release_dec = release && held ? side.adsr_sustain_level / (release * frames_per_ms) : kFullLevel;
    side.adsr_attack_inc = std::max(side.adsr_attack_inc, 1);
    // Integer division can give 0: one level over 30,000 ms at 44 frames per ms is 65,536 /
    // 1,320,000. The minimum of 1 keeps such a decay moving. With nothing to descend a step of 0
    // will do, as StepEnvelope leaves Decay at once.
    if (2000 - held > 0)
        side.adsr_decay_dec = std::max(side.adsr_decay_dec, 1);
    if (held > 0)
        side.adsr_release_dec = std::max(side.adsr_release_dec, 1);
    side.adsr_phase = Envelope::Attack;
    side.adsr_level = 0;
    side.sample_phase = 0;
}

// Advances one side by one frame. Each moving stage clamps the level to its target before it hands
// over, so rounded steps leave no overshoot. Sustain and Idle hold the level until PLAY RELEASE or
// a new PLAY SAMPLE changes the phase.
void StepEnvelope(SampleSide& side)
{
    switch (side.adsr_phase) {
    case Envelope::Attack:
        side.adsr_level += side.adsr_attack_inc;
        if (side.adsr_level > kFullLevel - 1) {
            side.adsr_level = kFullLevel;
            side.adsr_phase = Envelope::Decay;
        }
        break;
    case Envelope::Decay:
        side.adsr_level -= side.adsr_decay_dec;
        if (side.adsr_level <= side.adsr_sustain_level) {
            side.adsr_level = side.adsr_sustain_level;
            // A sustain level of 0 ends this side here; in Sustain it would stay silent and keep
            // the play open until PLAY RELEASE.
            side.adsr_phase = side.adsr_sustain_level <= 0 ? Envelope::Idle : Envelope::Sustain;
        }
        break;
    case Envelope::Release:
        side.adsr_level -= side.adsr_release_dec;
        if (side.adsr_level <= 0) {
            side.adsr_level = 0;
            side.adsr_phase = Envelope::Idle;
        }
        break;
    default: break;
    }
}

int16_t SampleOf(const int64_t* data, uint32_t phase)
{
    // The upper half of the 16.16 phase is the element number, so 0x00028000 reads element 2 with
    // no interpolation. The remainder keeps the index inside the array.
    const uint32_t element = (phase >> 16) % static_cast<uint32_t>(sample_cycle_len);
    return static_cast<int16_t>(data[element] & 0xFFFF);
}

} // namespace

// Interleaves the next run of both arrays. When the last frames fill a buffer exactly,
// playreadcomplete stays unset until the next call, which finds nothing left and returns 0.
int readarray(int16_t* buffer)
{
    const int frames = std::min(arraysize - arraypos, kMaxFrames);
    for (int k = 0; k < frames; ++k) {
        buffer[2 * k] = static_cast<int16_t>(leftarray[arraypos + k]);
        buffer[2 * k + 1] = static_cast<int16_t>(rightarray[arraypos + k]);
    }
    arraypos += frames;
    if (frames < kMaxFrames)
        playreadcomplete = 1;
    return 2 * frames;
}

int readsamplearray(int16_t* buffer)
{
    const uint32_t cycle = static_cast<uint32_t>(sample_cycle_len) << 16;
    for (int frame = 0; frame < kMaxFrames; ++frame) {
        for (int n = 0; n < 2; ++n) {
            SampleSide& side = sample_side[n];
            // A level of 1000 halves the sample: 1000 * 12000 / 2000 = 6000. The level is used
            // before it is stepped, so the first frame of an attack is silent.
            buffer[2 * frame + n] =
                static_cast<int16_t>((side.adsr_level >> 16) * SampleOf(sample_data[n], side.sample_phase) / 2000);
            StepEnvelope(side);
            side.sample_phase += side.sample_phase_inc;
            // One subtraction is enough: PlaySample keeps the rate at twice the frequency or more,
            // so a step is at most about half a cycle. The fraction survives the wrap, which keeps
            // the pitch steady.
            if (side.sample_phase >= cycle)
                side.sample_phase -= cycle;
        }
        // The play ends when both sides have run out; a side that is idle sooner writes zeros
        // while the other still sounds.
        const bool silent = std::all_of(std::begin(sample_side), std::end(sample_side), [](const SampleSide& side) {
            return side.adsr_phase == Envelope::Idle && side.adsr_level <= 0;
        });
        if (silent) {
            std::fill(buffer + 2 * (frame + 1), buffer + 2 * kMaxFrames, 0);
            playreadcomplete = 1;
            return 2 * (frame + 1);
        }
    }
    return 2 * kMaxFrames;
}

// PLAY ARRAY left%(), right%(), frequency [, start [, end [, interrupt]]]
void PlayArray(Text text)
{
    const Arguments args(text, 8);
    if (args.size() < 3 || args.size() > 6)
        StandardError(Err::ArgumentCount);
    RequireState({Play::Off, Play::Stopping, Play::CodecOpen, Play::Array, Play::PausedArray});
    const int64_t* left = nullptr;
    const int64_t* right = nullptr;
    const int elements = ParseArrays(args[0], args[1], left, right);
    // Each 64-bit element packs four samples, and start and end count samples. With 100 elements
    // size is 400; start 40 and end 200 play samples 40 to 199, as end is exclusive.
    const int size = elements * 4;
    const float frequency = GetFrequency(args, 2);
    const int start = args.Has(3) ? static_cast<int>(args.Int(3, 0, size - 1)) : 0;
    const int end = args.Has(4) ? static_cast<int>(args.Int(4, start, size)) : size;
    SetEndInterrupt(args.size() == 6 ? args[5] : nullptr);

    // Play::Array is an accepted state, so an earlier play may still be running. The interrupt has
    // to stop before audiorepeat and the play buffers change under it.
    EnableAudioInterrupt(false);
    leftarray = reinterpret_cast<const uint16_t*>(left);
    rightarray = reinterpret_cast<const uint16_t*>(right);
    arraypos = start;
    arraysize = end;
    WAV_fnbr = 0;
    setrate(ArrayRate(frequency));
    StartFirstBuffer(Play::Array, readarray);
}

// PLAY SAMPLE left%(), right%(), frequency, attack, decay, sustain, release
//   [, frequencyR, attackR, decayR, sustainR, releaseR] [, interrupt]
void PlaySample(Text text)
{
    const Arguments args(text, 16);
    const int count = args.size();
    // Seven arguments give one shape for both sides and twelve a shape for each; one more in
    // either case is the interrupt.
    if (count != 7 && count != 8 && count != 12 && count != 13)
        StandardError(Err::ArgumentCount);
    RequireState({Play::Off, Play::Stopping, Play::CodecOpen, Play::Sample, Play::PausedSample});
    const int64_t* left = nullptr;
    const int64_t* right = nullptr;
    const int elements = ParseArrays(args[0], args[1], left, right);

    struct Shape {
        float frequency;
        int attack, decay, sustain, release;
    };
    const auto shape_at = [&](int n) {
        Shape shape{};
        shape.frequency = GetFrequency(args, n);
        shape.attack = static_cast<int>(args.Int(n + 1, 0, 30000));
        shape.decay = static_cast<int>(args.Int(n + 2, 0, 30000));
        shape.sustain = static_cast<int>(args.Int(n + 3, 0, 100));
        shape.release = static_cast<int>(args.Int(n + 4, 0, 30000));
        return shape;
    };
    const Shape shape_left = shape_at(2);
    const Shape shape_right = count >= 12 ? shape_at(7) : shape_left;
    SetEndInterrupt(count == 8 || count == 13 ? args[count - 1] : nullptr);

    if (CurrentlyPlaying == Play::Sample || CurrentlyPlaying == Play::PausedSample)
        EnableAudioInterrupt(false);
    sample_cycle_len = elements;
    sample_data[0] = left;
    sample_data[1] = right;
    // One rate serves both sides, so the higher frequency decides. Up to 22050 Hz it is 44100; a
    // side at 30000 Hz raises it to 75000, which leaves 2.5 frames to a cycle.
    const float highest = std::max(shape_left.frequency, shape_right.frequency);
    const float rate = highest > 22050 ? 2.5f * highest : 44100.0f;
    // Truncated to whole frames: 44 at a rate of 44100, so a stage of 1000 ms lasts 44,000 frames,
    // just under a second.
    const int frames_per_ms = std::max(static_cast<int>(rate / 1000), 1);
    const Shape* shapes[2] = {&shape_left, &shape_right};
    for (int n = 0; n < 2; ++n) {
        const Shape& shape = *shapes[n];
        // Elements per frame in 16.16: 440 Hz with 100 elements at 44100 gives 0.9977 * 65536,
        // about 65,387.
        sample_side[n].sample_phase_inc =
            static_cast<uint32_t>(shape.frequency * static_cast<float>(elements) / rate * 65536.0f);
        SetEnvelope(sample_side[n], frames_per_ms, shape.attack, shape.decay, shape.sustain, shape.release);
    }
    WAV_fnbr = 0;
    setrate(static_cast<int>(rate));
    audiorepeat = 1;
    StartFirstBuffer(Play::Sample, readsamplearray);
}

// PLAY RELEASE
void PlayRelease(Text)
{
    if (CurrentlyPlaying != Play::Sample && CurrentlyPlaying != Play::PausedSample)
        error("Not playing a sample");
    // The level is left alone, so the fade starts from wherever the envelope stood, without a
    // jump. Frames already rendered into the play buffers are heard first.
    for (SampleSide& side : sample_side)
        side.adsr_phase = Envelope::Release;
}

} // namespace fw
