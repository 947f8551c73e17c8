// The PC's sound output into a WAV file, and the decoder that both engines read sound files with.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/audio/decoder.h"
#include "platform/sound_output.h"
#include "tests/support/temporary_folder.h"

namespace test {
namespace {

using common::audio::Decoder;
using common::audio::SoundFormat;

void Put32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> 8 * i);
}

uint32_t Get32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// A 16-bit PCM WAV file of `channels` channels holding these values.
std::string MakeWav(int rate, int channels, const std::vector<int16_t>& values)
{
    std::string bytes(44, '\0');
    bytes.replace(0, 4, "RIFF");
    bytes.replace(8, 8, "WAVEfmt ");
    bytes[16] = 16;
    bytes[20] = 1; // PCM
    bytes[22] = static_cast<char>(channels);
    bytes[34] = 16;
    bytes.replace(36, 4, "data");
    Put32(bytes, 24, rate);
    Put32(bytes, 28, rate * channels * 2);
    bytes[32] = static_cast<char>(channels * 2);
    Put32(bytes, 40, static_cast<uint32_t>(values.size() * 2));
    bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * 2);
    Put32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
    return bytes;
}

TEST(SoundOutput, AWavSinkStartsANewFileAtANewRateAndIgnoresRatesOutOfRange)
{
    TemporaryFolder folder;
    setenv("QLN_SOUND_OUTPUT", ("wav:" + (folder / "out.wav").string()).c_str(), 1);
    platform::StartSoundOutput();
    const std::vector<int16_t> frames(2 * 441, 1000);
    platform::PushSound(frames.data(), 441, 44'100);
    platform::PushSound(frames.data(), 441, 1'500);
    platform::PushSound(frames.data(), 300, 22'050);
    platform::StopSoundOutput();
    unsetenv("QLN_SOUND_OUTPUT");

    const std::string first = GetFile(folder / "out.wav");
    EXPECT_EQ(Get32(first, 24), 44'100u);
    EXPECT_EQ(Get32(first, 40), 441u * 4) << "the header tells the length";
    EXPECT_EQ(first.size(), 44 + 441u * 4);
    const std::string second = GetFile(folder / "out-2.wav");
    EXPECT_EQ(Get32(second, 24), 22'050u);
    EXPECT_EQ(Get32(second, 40), 300u * 4);
}

// The default device, through SDL loaded when the first sound comes: SDL's own driver that writes into a file stands
// in for the PC's sound card.
TEST(SoundOutput, TheDeviceGetsTheFramesThroughSdlLoadedWhenFirstUsed)
{
    TemporaryFolder folder;
    unsetenv("QLN_SOUND_OUTPUT");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (folder / "card.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    platform::StartSoundOutput();
    std::vector<int16_t> frames(2 * 4410);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<int16_t>(i % 2 ? -1234 : 1234);
    platform::PushSound(frames.data(), 4410, 44'100);
    platform::StopSoundOutput();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");

    // A device that ran dry for a moment on a busy PC played silence there, which no frame here is.
    const std::string card = GetFile(folder / "card.raw");
    std::vector<int16_t> played(card.size() / 2);
    std::memcpy(played.data(), card.data(), played.size() * 2);
    std::erase(played, 0);
    EXPECT_EQ(played, frames);
}

TEST(SoundDecoder, ReadsFramesFromMemoryAndRefusesAnotherFormat)
{
    const std::string wav = MakeWav(8000, 1, {1, -2, 3, -4, 5});
    const std::span bytes(reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
    const auto decoder = Decoder::OpenMemory(bytes, SoundFormat::Wav);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->rate(), 8000);
    EXPECT_EQ(decoder->channels(), 1);
    int16_t pcm[8] = {};
    EXPECT_EQ(decoder->Read(pcm, 8), 5);
    EXPECT_THAT(std::vector<int16_t>(pcm, pcm + 5), testing::ElementsAre(1, -2, 3, -4, 5));
    EXPECT_EQ(decoder->Read(pcm, 8), 0);

    EXPECT_FALSE(Decoder::OpenMemory(bytes, SoundFormat::Flac));
    EXPECT_FALSE(Decoder::OpenMemory(bytes.first(30), SoundFormat::Wav)) << "a cut header";
}

} // namespace
} // namespace test
