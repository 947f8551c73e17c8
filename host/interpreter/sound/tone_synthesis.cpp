// Repeating waves as short looped WAV images: a whole number of cycles in about a quarter of a second, so the loop
// joins without a click. Each distinct wave is made once and kept.
#include "host/interpreter/sound/sound_state.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <random>

namespace host {
namespace {

constexpr int kRate = 44'100;
// More entries than this make BuildToneWav sweep before it adds another.
constexpr size_t kCacheSweepSize = 200;

struct CachedTone {
    SoundHandle sound = 0;
    std::vector<uint8_t> image;
};

std::map<std::string, CachedTone> g_ToneCache;

int64_t RoundHalfAway(double x)
{
    return static_cast<int64_t>(std::round(x));
}

// Low byte first, as WAV wants it. The vector must already reach past `at`, since nothing is
// appended.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    Put16(out, at, value);
    Put16(out, at + 2, value >> 16);
}

double NoiseValue(std::mt19937& random)
{
    // Gives -1 to 1 in steps of 0.0001. The cast comes before the subtraction because an unsigned
    // value would wrap below zero.
    return (static_cast<int>(random() % 20001) - 10000) / 10000.0;
}

// The channel is part of the key, so two channels with the same wave get separate sounds and
// stopping one leaves the other playing. Frequencies that agree to three decimals share an entry.
std::string CacheKey(int channel, char type, double frequency, int side, double amplitude)
{
    char key[160];
    std::snprintf(key, sizeof key, "%d,%c,%.3f,%d,%.2f", channel, type, frequency, side, amplitude);
    std::string text = key;
    // These two types also depend on shared data that the arguments do not show. The generation
    // number has to change with that data, or the cache returns the old wave.
    if (type == 'U')
        text += "," + std::to_string(g_WaveTableGeneration);
    else if (type == 'A')
        text += "," + std::to_string(g_SampleGeneration);
    return text;
}

bool IsOnAChannel(SoundHandle sound)
{
    return std::ranges::find(g_SoundChannels.sound, sound) != g_SoundChannels.sound.end();
}

void SweepCache()
{
    // Frees every sound that no channel holds. A handle kept anywhere else is no longer valid
    // afterwards.
    std::erase_if(g_ToneCache, [](const auto& entry) {
        if (IsOnAChannel(entry.second.sound))
            return false;
        FreeSound(entry.second.sound);
        return true;
    });
}

} // namespace

std::vector<uint8_t> SynthesiseToneImage(char type, double frequency, int side, double amplitude)
{
    frequency = std::max(frequency, 1.0);
    const int row = side == 1 ? 1 : 0;
    int64_t frames = 0;
    // 440 Hz gives 110 cycles in 11,025 frames. At least one cycle is made, so 1 Hz takes a full
    // second.
    int64_t cycles = std::max<int64_t>(RoundHalfAway(frequency * 0.25), 1);
    int64_t period = 0;
    if (type == 'N') {
        frames = kRate / 2;
        cycles = 1;
    } else if (type == 'P') {
        // Periodic noise repeats one stretch of random values, and the repeat rate is its pitch.
        // The period is a whole number of frames: 440 Hz gives 100, so it sounds at 441 Hz.
        period = std::max<int64_t>(RoundHalfAway(kRate / frequency), 2);
        frames = period * cycles;
    } else {
        frames = std::max<int64_t>(RoundHalfAway(static_cast<double>(cycles) * kRate / frequency), 2);
    }
    static std::mt19937 random(std::random_device{}());
    std::vector<double> noise_table;
    if (type == 'P') {
        for (int64_t i = 0; i < period; ++i)
            noise_table.push_back(NoiseValue(random));
    }
    // Only type 'A' uses the voice; side 2 takes the left one.
    const SampleVoice& voice = g_SampleVoices[row];

    // 44 bytes of header, then 4 bytes for each frame of two 16-bit samples.
    std::vector<uint8_t> image(static_cast<size_t>(frames) * 4 + 44);
    const auto data_bytes = static_cast<uint32_t>(frames * 4);
    std::copy_n("RIFF", 4, image.begin());
    // The RIFF size leaves out the first 8 bytes of the image: 44 - 8 = 36 beside the data.
    Put32(image, 4, data_bytes + 36);
    std::copy_n("WAVEfmt ", 8, image.begin() + 8);
    Put32(image, 16, 16);
    Put16(image, 20, 1);
    Put16(image, 22, 2);
    Put32(image, 24, kRate);
    Put32(image, 28, kRate * 4);
    Put16(image, 32, 4);
    Put16(image, 34, 16);
    std::copy_n("data", 4, image.begin() + 36);
    Put32(image, 40, data_bytes);

    for (int64_t i = 0; i < frames; ++i) {
        const double cycle_position = static_cast<double>(cycles) * static_cast<double>(i) / static_cast<double>(frames);
        // The place within the present cycle, from 0 up to but not including 1. With 110 cycles in
        // 11,025 frames, frame 150 is at 1.497 cycles, so x is 0.497.
        const double x = cycle_position - std::trunc(cycle_position);
        double v = 0.0;
        switch (type) {
        case 'S':
            v = std::sin(2 * std::numbers::pi * x);
            break;
        case 'Q':
            v = x < 0.5 ? 1.0 : -1.0;
            break;
        case 'T':
            // Rises from -1 at the start of the cycle to 1 in the middle and falls back.
            v = 1 - 4 * std::abs(x - 0.5);
            break;
        case 'W':
            v = 2 * x - 1;
            break;
        case 'U':
            // Table values are centred on 2048: 0 becomes -1, 2048 becomes 0.
            v = (g_WaveTable[std::min<size_t>(static_cast<size_t>(x * 4096), 4095)] - 2048) / 2048.0;
            break;
        case 'A':
            // An empty voice leaves v at 0 and the image silent.
            if (!voice.samples.empty()) {
                const size_t n = voice.samples.size();
                v = std::clamp(voice.samples[std::min(static_cast<size_t>(x * static_cast<double>(n)), n - 1)] / 32000.0,
                               -1.0, 1.0);
            }
            break;
        case 'N':
            v = NoiseValue(random);
            break;
        case 'P':
            v = noise_table[static_cast<size_t>(i % period)];
            break;
        default:
            break;
        }
        // `amplitude` has to stay within 0..1 for the product to fit 16 bits; 0.8 peaks at 26,213.
        const auto sample = static_cast<int16_t>(std::trunc(v * amplitude * 32767));
        // The image is always stereo: side 0 silences the right sample, side 1 the left, and 2
        // fills both.
        Put16(image, 44 + static_cast<size_t>(i) * 4, side == 1 ? 0 : static_cast<uint16_t>(sample));
        Put16(image, 46 + static_cast<size_t>(i) * 4, side == 0 ? 0 : static_cast<uint16_t>(sample));
    }
    return image;
}

SoundHandle BuildToneWav(int channel, char type, double frequency, int side, double amplitude)
{
    if (!g_SoundAvailable)
        return 0;
    const std::string key = CacheKey(channel, type, frequency, side, amplitude);
    if (const auto found = g_ToneCache.find(key); found != g_ToneCache.end())
        return found->second.sound;
    // Swept before the new sound is made, because that one is on no channel yet and would be freed
    // with the rest.
    if (g_ToneCache.size() > kCacheSweepSize)
        SweepCache();
    CachedTone tone;
    tone.image = SynthesiseToneImage(type, frequency, side, amplitude);
    tone.sound = LoadSoundImage(tone.image);
    // A failure is not cached, so the next call for this wave tries again.
    if (tone.sound == 0)
        return 0;
    const SoundHandle sound = tone.sound;
    g_ToneCache.emplace(key, std::move(tone));
    return sound;
}

} // namespace host
