// PLAY SOUND: four channels a side, each a wave table, a noise or silence at its own frequency and volume; and the
// table of PLAY LOAD SOUND.
#include <array>
#include <strings.h>

#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/numeric_functions.h"
#include "firmware/sound/output_path.h"
#include "firmware/sound/play_forms.h"
#include "firmware/sound/player.h"
#include "firmware/sound/sine_table.h"
#include "firmware/sound/sources.h"
#include "firmware/sound/tones.h"
#include "firmware/sound/vs1053.h"

namespace fw {
namespace {

constexpr int kChannels = 4;
// 176 frames of two 16-bit values fill the 704 bytes of kToneBufferBytes exactly, so the two must
// change together.
constexpr int kSoundFrames = 176;
constexpr int kTableEntries = 4096;
constexpr float kTableSize = 4096;
constexpr int kMidLevel = 2000;
// Keeps four channels in range: mapping[41] is 487, so a swing of 1900 becomes 462 and four make
// 1848. That fits 0 to 4095 around 2000 and, times 16 for I2S, a signed 16-bit sample.
constexpr int kMaxVolumeIndex = 41;
constexpr int kVolumeStepFrames = 44;

// The computed waves and silence have no table; a marker stands for them.
constinit const uint16_t nulltable[1] = {97};
constinit const uint16_t sawtable[1] = {98};
constinit const uint16_t squaretable[1] = {99};
constinit const uint16_t whitenoise[1] = {0};
// Null until type P is first chosen, then shared by the channels until ResetSynthesis frees it.
constinit uint16_t* noisetable = nullptr;
constinit const uint16_t* usertable = nullptr;

struct Side {
    const uint16_t* mode = nulltable;
    float step = 0;  // entries a frame; for white noise the frames that one level is held
    float phase = 0; // 0 to below 4096
    int volume = 0;  // an index into `mapping`, 0 to 41
    int target = 0;
    int dwell = 0; // white noise: frames left to hold `level`
    int level = kMidLevel;
};

struct Channel {
    Side side[2]; // left, right
};

constinit std::array<Channel, kChannels> channels{};

void step_sound_volumes()
{
    for (Channel& channel : channels) {
        for (Side& side : channel.side)
            StepTowards(side.volume, side.target);
    }
}

void setnoise()
{
    if (noisetable)
        return;
    noisetable = static_cast<uint16_t*>(GetMemory(kTableEntries * sizeof(uint16_t)));
    for (int i = 0; i < kTableEntries; ++i)
        noisetable[i] = static_cast<uint16_t>(NextRandom15() % 3800 + 100);
}

// The next raw level of one side, 100 to 3900 around 2000.
int NextLevel(int number, int which)
{
    Side& side = channels[number].side[which & 1];
    if (side.mode == whitenoise) {
        // A step of 3 draws a level and leaves dwell at 2, so that level lasts 3 frames. For this
        // wave a larger frequency argument therefore changes the level less often.
        if (side.dwell > 0) {
            --side.dwell;
        } else {
            side.dwell = static_cast<int>(side.step);
            side.level = NextRandom15() % 3800 + 100;
            if (side.dwell != 0)
                --side.dwell;
        }
        return side.level;
    }
    // One subtraction brings the phase back below 4096 as long as the step is below 4096, that is,
    // the frequency is below PWM_FREQ. getsound uses the phase as a table index.
    side.phase += side.step;
    if (side.phase >= kTableSize)
        side.phase -= kTableSize;
    // Noise levels are 100 or more, so a negative result tells MixSide to ask getsound, with the
    // phase already advanced.
    return -1; // from the generator
}

int ScaledLevel(int level, int volume)
{
    return (level - kMidLevel) * mapping[volume] / 2000;
}

// One side of one frame: the sum of the four channels, in the form the output needs.
int MixSide(int which)
{
    int sum = 0;
    for (int number = 0; number < kChannels; ++number) {
        const Side& side = channels[number].side[which];
        // Scaled swings are centred on 0, so silence can be skipped. For the codec raw levels are
        // summed, and silence must add its 2000 so that the division by four in fillSoundBuffer
        // ends at the mid level.
        if (side.mode == nulltable && !HasCodec())
            continue;
        const int noise = NextLevel(number, which);
        if (HasCodec())
            sum += noise >= 0 ? noise : getsound(number, which + 2);
        else
            sum += noise >= 0 ? ScaledLevel(noise, side.volume) : getsound(number, which);
    }
    return sum;
}

struct Wave {
    const char* letter;
    const uint16_t* (*table)();
};

const uint16_t* NoiseTable()
{
    setnoise();
    return noisetable;
}
const uint16_t* UserTable()
{
    if (!usertable)
        error("Not loaded");
    return usertable;
}

// Only the chosen wave's function runs, so the noise memory is taken only for P and "Not loaded"
// is raised only for U.
constexpr Wave kWaves[] = {
    {"O", [] { return +nulltable; }},           {"Q", [] { return +squaretable; }},
    {"T", [] { return triangletable.data(); }}, {"W", [] { return +sawtable; }},
    {"S", [] { return SineTable.data(); }},     {"P", NoiseTable},
    {"N", [] { return +whitenoise; }},          {"U", UserTable},
};

const uint16_t* GetWave(Text text)
{
    const Wave* found = nullptr;
    const auto match = [&](Text letter, bool keyword) {
        for (const Wave& wave : kWaves) {
            if (keyword ? OptionLetter(letter, wave.letter) : strcasecmp(AsChars(letter), wave.letter) == 0) {
                found = &wave;
                return true;
            }
        }
        return false;
    };
    // A bare letter is tried first and wins over a variable of that name; other text is evaluated
    // as a string, which must be one character long.
    if (!match(text, true)) {
        const std::string_view value = StringView(getstring(text));
        char letter[2] = {value.size() == 1 ? value[0] : '\0', 0};
        if (!match(AsText(letter), false))
            error("Invalid type");
    }
    return found->table();
}

// Which sides the position letter selects: bit 0 left, bit 1 right.
int GetSides(Text text)
{
    if (OptionLetter(text, "L"))
        return 1;
    if (OptionLetter(text, "R"))
        return 2;
    if (OptionLetter(text, "B"))
        return 3;
    const std::string_view value = StringView(getstring(text));
    const char letter = value.size() == 1 ? static_cast<char>(value[0] & ~0x20) : 0;
    switch (letter) {
    case 'L': return 1;
    case 'R': return 2;
    case 'B':
    case 'M': return 3;
    default: error("Position must be L, R, or B");
    }
}

} // namespace

// Softens a square wave within one step of its edges at 0 (the same as 4096) and 2048. Farther
// away the level is unchanged, and a step of 0 returns early because it would be a divisor.
int blep_square(int level, float phase, float step)
{
    if (step <= 0)
        return level;
    float distance;
    if (phase < step)
        distance = phase;
    else if (kTableSize - phase < step)
        distance = kTableSize - phase;
    else if (phase >= 2048 && phase - 2048 < step)
        distance = phase - 2048;
    else if (phase < 2048 && 2048 - phase < step)
        distance = 2048 - phase;
    else
        return level;
    // t is 1 on the edge, which pulls the level to 2000, and falls to 0 one step away. With phase
    // 10 and step 40, t is 0.75 and level 100 becomes 2000 - 831 = 1169.
    const float t = 1 - distance / step;
    return kMidLevel + static_cast<int>(static_cast<float>(level - kMidLevel) * (1 - t * t));
}

// With `which` 0 or 1 the result is a scaled swing, with 2 or 3 the raw level of the same side;
// silence gives 2000 either way. White noise must not come here, as its marker has one element and
// the last branch indexes by phase. MixSide takes that level from NextLevel instead.
int getsound(int number, int which)
{
    const Side& side = channels[number].side[which & 1];
    const float phase = side.phase;
    const float step = side.step;
    const int entry = static_cast<int>(phase);
    int value;
    if (side.mode == nulltable) {
        return kMidLevel;
    } else if (side.mode == squaretable) {
        const int level = entry < 2048 ? 100 : 3900;
        value = kEdition.is_rp2350 ? blep_square(level, phase, step) : level;
    } else if (side.mode == sawtable) {
        value = entry * 3800 / 4096 + 100;
        // Bends the drop from 3899 to 100 at the wrap. With phase 10 and step 40, 109 gains 1900 *
        // 0.5625 = 1068 and becomes 1177; just before the wrap the correction is subtracted.
        if (kEdition.is_rp2350 && step > 0) {
            if (step > phase) {
                const float t = 1 - phase / step;
                value += static_cast<int>(1900 * t * t);
            } else if (step > kTableSize - phase) {
                const float t = 1 - (kTableSize - phase) / step;
                value -= static_cast<int>(1900 * t * t);
            }
        }
    } else {
        value = side.mode[entry];
    }
    return which < 2 ? ScaledLevel(value, side.volume) : value;
}

int fillSoundBuffer(int16_t* buffer)
{
    for (int frame = 0; frame < kSoundFrames; ++frame) {
        if (frame % kVolumeStepFrames == kVolumeStepFrames - 1)
            step_sound_volumes();
        for (int which = 0; which < 2; ++which) {
            const int sum = MixSide(which);
            int16_t value;
            // The codec gets the mean of four raw levels less 2000, at most 1900 * 16 = 30400. I2S
            // gets the signed swings times 16, at most 29568, and other outputs a level around
            // 2000.
            if (HasCodec())
                value = static_cast<int16_t>((sum / 4 - kMidLevel) * 16);
            else if (HasI2sOutput())
                value = static_cast<int16_t>(sum * 16);
            else
                value = static_cast<int16_t>(sum + kMidLevel);
            buffer[2 * frame + which] = value;
        }
    }
    return 2 * kSoundFrames;
}

// PLAY SOUND channel, position, type [, frequency [, volume]]
void PlaySound(Text text)
{
    const Arguments args(text, 8);
    if (args.size() < 3 || args.size() > 5)
        StandardError(Err::ArgumentCount);
    WAV_fnbr = 0;
    const int number = static_cast<int>(args.Int(0, 1, kChannels)) - 1;
    const int sides = GetSides(args[1]);
    RequireState({Play::Off, Play::Sound, Play::PausedSound, Play::Stopping, Play::CodecOpen});
    const uint16_t* wave = GetWave(args[2]);
    // Only type O may omit the frequency; the 10 below then merely passes the range test.
    if (args.size() == 3 && wave != nulltable)
        StandardError(Err::ArgumentCount);
    const float frequency = args.Has(3) ? static_cast<float>(args.Number(3)) : 10.0f;
    if (frequency < 1 || frequency > 20000)
        error("Valid is 1Hz to 20KHz");
    // Maps 0 to 25 onto 0 to 41, rounding down: 12 gives 12 * 41 / 25 = 19.
    const int volume = static_cast<int>(args.Int(4, 0, 25, 25)) * kMaxVolumeIndex / 25;

    for (int which = 0; which < 2; ++which) {
        if (!(sides >> which & 1))
            continue;
        Side& side = channels[number].side[which];
        // A change of frequency alone keeps the phase, so the wave continues without a jump; a new
        // wave starts at entry 0.
        if (side.mode != wave)
            side.phase = 0;
        side.step = wave == whitenoise ? frequency : frequency / static_cast<float>(PWM_FREQ) * kTableSize;
        if (!HasCodec())
            side.target = volume;
        side.mode = wave;
    }
    // The running refill takes up the new settings with its next buffer, and a paused player stays
    // paused.
    if (CurrentlyPlaying == Play::Sound || CurrentlyPlaying == Play::PausedSound)
        return;

    audiorepeat = 1;
    setrate(PWM_FREQ);
    if (HasCodec())
        playimmediatevs1053(Play::Sound);
    AllocatePlayBuffers(kToneBufferBytes);
    // StartSwing expects buffer 1 filled. The codec counts bytes, so 352 values become 704.
    const int count = fillSoundBuffer(sbuff1);
    StartSwing(Play::Sound, HasCodec() ? count * 2 : count);
}

// PLAY LOAD SOUND array%()
void LoadSound(Text text)
{
    constexpr int kElements = 1024;
    if (HasCodec())
        error("Not available with VS1053 audio");
    if (usertable)
        error("Already loaded");
    const IntegerArray table = parseintegerarray(text, {.argument = 1, .rank = 1});
    // usertable goes on pointing at the array's data after this call, so the array has to outlive
    // the routine that loads it.
    RequireGlobal(table.bytes);
    if (table.count != kElements)
        StandardError(Err::ArraySize);
    // Four 16-bit entries to an element, the first in the low bits.
    usertable = reinterpret_cast<const uint16_t*>(table.data());
}

void ResetSynthesis()
{
    for (Channel& channel : channels) {
        for (Side& side : channel.side) {
            // Each side returns to silence before the noise table is freed, so none is left
            // pointing at released memory.
            side.mode = nulltable;
            side.phase = side.step = 0;
            // Ends a volume glide where it stands. The volume is kept, and the next sound glides
            // on from it.
            side.target = side.volume;
        }
    }
    FreeMemorySafe(&noisetable);
    usertable = nullptr;
}

} // namespace fw
