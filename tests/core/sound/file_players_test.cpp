// PLAY of sound files on the core: WAV, FLAC and MP3 made by sox, flac and lame, albums, damaged files and MOD music.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/sound/capture.h"
#include "tests/support/core_driver.h"
#include "tests/support/process.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// Silence that the output still writes once the sound has ended. Taken off the capture's length it
// leaves what was played: 1.12 s less 0.12 s is the 1 s sweep.
constexpr double kTailSeconds = 0.12;

// Runs the encoder to its end and quotes its error output when it fails. ASSERT_EQ returns from
// this function, not from the test that called it, so the test goes on after a failure.
void Encode(const std::vector<std::string>& command)
{
    Process encoder(command);
    ASSERT_EQ(encoder.Wait(), 0) << encoder.Errors();
}

// The capture has to exist before the core starts, so the core is an empty optional that SetUp
// fills once the members are built.
class SoundFiles : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION("rp2350");
        core.emplace();
        // MP3 without a codec needs 200 MHz.
        core->Configure({"OPTION AUDIO GP0, GP1", "OPTION SDCARD GP13, GP10, GP11, GP12", "OPTION CPUSPEED 252000"});
    }

    fs::path OnB(const std::string& name) { return core->DriveB() / name; }

    void AwaitCapture(double seconds)
    {
        core->Await([&] { return capture.Seconds() >= seconds; }, "the capture to grow");
    }

    std::string Run(const std::string& program) { return core->Run("DRIVE \"B:\"\n" + program); }

    TemporaryFolder folder;
    Capture capture{folder / "capture.wav"};
    std::optional<CoreDriver> core;
};

class EncodedSweep : public SoundFiles, public testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Formats, EncodedSweep, testing::Values("WAV", "FLAC", "MP3"));

TEST_P(EncodedSweep, PlaysForTheSourcesLengthWithItsSpectrum)
{
    const fs::path source = OnB("sweep.wav");
    // Made on drive B itself, since the WAV case plays this very file and the other two encode it.
    // Half of full scale gives an rms of 0.5 / 1.41, about 0.35.
    Sox("-n -r 44100 -c 2 -b 16 " + source.string() + " synth 1.0 sine 300-3000 vol 0.5");
    const std::string format = GetParam();
    std::string name = "sweep.wav";
    if (format == "FLAC") {
        Encode({"flac", "-s", "-f", source.string(), "-o", OnB("sweep.flac").string()});
        name = "sweep.flac";
    } else if (format == "MP3") {
        Encode({"lame", "--quiet", source.string(), OnB("sweep.mp3").string()});
        name = "sweep.mp3";
    }
    // The pause outlasts the 1 s sweep, so OFF means that the player ended by itself, and the
    // exact match leaves no room for an error message.
    EXPECT_EQ(Run("PLAY " + format + " \"" + name + "\"\nPAUSE 1300\nPRINT KX.INFO(SOUND)"), "OFF\n");
    AwaitCapture(1.05);

    const SoundStat original = StatOfFile(source, 1);
    const SoundStat played = capture.Stat(1, 0, capture.Seconds() - kTailSeconds);
    // The MP3 encoder pads the ends with some milliseconds of silence.
    EXPECT_NEAR(played.seconds, original.seconds, format == "MP3" ? 0.08 : 0.005);
    EXPECT_NEAR(played.frequency, original.frequency, original.frequency * 0.05);
    EXPECT_NEAR(played.rms, original.rms, 0.02);
}

TEST_F(SoundFiles, ADirectoryPlaysAsAnAlbumInOrder)
{
    fs::create_directories(OnB("album"));
    const int frequencies[] = {300, 600, 900};
    for (int n = 0; n < 3; ++n) {
        Sox("-n -r 22050 -c 1 -b 16 " + OnB("album/a" + std::to_string(n + 1) + ".wav").string() + " synth 0.3 sine " +
            std::to_string(frequencies[n]));
    }
    PutFile(OnB("album/notes.txt"), "not a track");
    const std::string tracks = Run(R"(PLAY WAV "album"
        last$ = ""
        DO WHILE KX.INFO(SOUND) <> "OFF"
          IF KX.INFO(TRACK) <> last$ THEN last$ = KX.INFO(TRACK) : PRINT last$
          PAUSE 5
        LOOP)");
    EXPECT_EQ(tracks, "B:/album/a1.wav\nB:/album/a2.wav\nB:/album/a3.wav\n");
    AwaitCapture(0.9);
    // Each sample of a 22,050 Hz file is held for two periods; the filter takes away the images that makes.
    for (int n = 0; n < 3; ++n)
        EXPECT_NEAR(capture.Stat(1, 0.3 * n + 0.05, 0.2, "sinc -3000").frequency, frequencies[n], 10)
            << "track " << n + 1;
    // At the prompt the player names each track it starts. Two NEXTs go from a1 to a3, and the
    // third stays there instead of wrapping round.
    EXPECT_EQ(core->Type("PLAY WAV \"B:/album\" : PLAY NEXT : PLAY NEXT : PLAY NEXT : PLAY STOP"),
              "Directory found - commencing player\na1.wav\na2.wav\na3.wav\nLast track is playing\n");
}

TEST_F(SoundFiles, AnAlbumOnAKeepsItsDriveSkipsLongNamesAndMustNotBeEmpty)
{
    fs::create_directories(core->DriveA() / "tunes");
    fs::create_directories(core->DriveA() / "empty");
    // The middle name is 134 characters long. It must be missing from the printed tracks without
    // stopping the album.
    for (const std::string& name : {std::string("one.wav"), std::string(130, 'x') + ".wav", std::string("two.wav")})
        Sox("-n -r 44100 -c 2 -b 16 " + (core->DriveA() / "tunes" / name).string() + " synth 0.1 sine 500");
    EXPECT_EQ(core->Run(R"(PLAY WAV "A:/tunes"
        n = 0
        DO WHILE KX.INFO(SOUND) <> "OFF"
          IF KX.INFO(TRACK) <> last$ THEN last$ = KX.INFO(TRACK) : PRINT last$
          PAUSE 5
        LOOP)"),
              "A:/tunes/one.wav\nA:/tunes/two.wav\n");
    EXPECT_THAT(core->Type("PLAY WAV \"A:/empty\""), HasSubstr("Error : Could not find the file"));
    EXPECT_EQ(core->Type("PRINT KX.INFO(SOUND)"), "OFF\n");
}

// One mono sample has to be copied to both sides before each side gets its own gain. Applied
// earlier, the two gains would fall on alternate samples, a buzz at half the sample rate.
TEST_F(SoundFiles, AMonoFileIsWidenedBeforeTheVolumeApplies)
{
    Sox("-n -r 8000 -c 1 -b 16 " + OnB("mono.wav").string() + " synth 0.5 sine 400 vol 0.5");
    EXPECT_EQ(Run("PLAY VOLUME 50, 100 : PLAY WAV \"mono\" : PAUSE 700 : PRINT KX.INFO(SOUND)"), "OFF\n");
    AwaitCapture(0.55);
    const SoundStat left = capture.Stat(1, 0.1, 0.3, "sinc -3000");
    const SoundStat right = capture.Stat(2, 0.1, 0.3, "sinc -3000");
    EXPECT_NEAR(left.frequency, 400, 8) << "no buzz at half the rate";
    EXPECT_NEAR(right.frequency, 400, 8);
    EXPECT_NEAR(left.rms / right.rms, 656.0 / 2000, 0.02);
}

TEST_F(SoundFiles, DamagedOrUnplayableFilesAreErrorsThatLeaveNoFileOpen)
{
    Sox("-n -r 48000 -c 2 -b 16 " + OnB("fast.wav").string() + " synth 0.2 sine 440");
    Sox("-n -r 44100 -c 3 -b 16 " + OnB("three.wav").string() + " synth 0.2 sine 440");
    PutFile(OnB("junk.wav"), std::string(3000, 'j'));
    PutFile(OnB("junk.flac"), "fLaC" + std::string(3000, '\x7F'));
    PutFile(OnB("junk.mp3"), std::string(3000, '\0'));
    fs::copy_file(OnB("three.wav"), OnB("renamed.flac"));
    const struct {
        const char* statement;
        const char* message;
    } kCases[] = {
        {"PLAY WAV \"junk\"", "Not a mono or stereo WAV file"},
        {"PLAY WAV \"three\"", "Not a mono or stereo WAV file"},
        {"PLAY FLAC \"junk\"", "Not a mono or stereo FLAC file"},
        {"PLAY FLAC \"renamed\"", "Not a mono or stereo FLAC file"},
        {"PLAY MP3 \"junk\"", "Mp3 init"},
        {"PLAY WAV \"missing\"", "Could not find the file"},
    };
    for (const auto& [statement, message] : kCases)
        EXPECT_THAT(Run(statement), HasSubstr(message)) << statement;

    // At 150 MHz the 48 kHz file is refused for its rate, and the same junk.mp3 that failed with
    // "Mp3 init" now fails on the clock first.
    core->Configure({"OPTION CPUSPEED 150000"});
    EXPECT_THAT(Run("PLAY WAV \"fast\""), HasSubstr("Max 44100KHz sample rate"));
    EXPECT_THAT(Run("PLAY MP3 \"junk\""), HasSubstr("CPUSPEED >=200000 for MP3 playback"));
    // Ten files open at once take numbers 1 to 10. Had a failed PLAY kept one, an OPEN would fail
    // and its error would replace OFF.
    EXPECT_EQ(Run(R"(FOR i = 1 TO 10 : OPEN "f" + STR$(i) FOR OUTPUT AS #i : NEXT
        PRINT KX.INFO(SOUND))"),
              "OFF\n")
        << "every file number is free";
}

TEST_F(SoundFiles, AnEndedPlayForgetsItsFileNumber)
{
    Sox("-n -r 44100 -c 2 -b 16 " + OnB("short.wav").string() + " synth 0.1 sine 440");
    // File 10 is opened after the play has ended. A player that still remembered 10 as its own
    // would close it at PLAY CLOSE, and the PRINT would fail.
    EXPECT_EQ(Run(R"(PLAY WAV "short"
        PAUSE 400
        OPEN "keep.txt" FOR OUTPUT AS #10
        PLAY CLOSE
        PRINT #10, "still open"
        CLOSE #10
        PRINT KX.INFO(SOUND))"),
              "OFF\n");
    EXPECT_EQ(GetFile(OnB("keep.txt")), "still open\r\n");
}

// A module of one pattern: a looped square sample at period 428 that sounds for 8 rows, then a pattern break.
std::string MakeModule(const std::string& title)
{
    // 20 bytes of title, 31 sample headers of 30, 2 + 128 bytes of song order and a 4-byte tag
    // make 1084; 64 rows of 4 channels at 4 bytes make the 1024 of the pattern. Zeros serve for
    // all that is not set below.
    std::string module(1084 + 1024, '\0');
    // Overwrites in place, so the title must not exceed 20 characters or it runs into the first
    // sample header.
    module.replace(0, title.size(), title);
    const int sample_words = 16;
    // The header's lengths are big-endian counts of 16-bit words: 16 words are 32 bytes. The loop
    // covers the whole sample, so the note sounds until the song ends.
    char* first = &module[20];
    first[22] = 0;
    first[23] = sample_words;
    first[25] = 64;           // volume
    first[27] = 0;            // loop start
    first[29] = sample_words; // loop length
    module[950] = 1;
    module[951] = 127;
    module.replace(1080, 4, "M.K.");
    char* pattern = &module[1084];
    pattern[0] = 0x01; // sample 1, period 428 = 0x1AC
    pattern[1] = static_cast<char>(0xAC);
    pattern[2] = 0x10;
    char* row8 = pattern + 8 * 16;
    row8[2] = 0x0D; // pattern break: the song ends after 8 rows
    // 32 bytes, half high and half low, are one cycle of the square. They go straight after the
    // pattern, where the first sample is read from.
    for (int i = 0; i < 2 * sample_words; ++i)
        module.push_back(static_cast<char>(i < sample_words ? 100 : -100));
    return module;
}

TEST_F(SoundFiles, AModulePlaysOnceWithAnEndRoutineAndTakesEffects)
{
    PutFile(OnB("tune.mod"), MakeModule("quillon test"));
    EXPECT_EQ(core->Type("DRIVE \"B:\" : PLAY MODFILE \"tune\" : PLAY MODSAMPLE 1, 2, 40 : PLAY STOP"),
              "Playing quillon test\n");
    EXPECT_THAT(core->Type("PLAY MODSAMPLE 1, 1"), HasSubstr("Samples play over MOD file"));

    EXPECT_EQ(Run(R"(PLAY MODFILE "tune", Done
        PAUSE 2000
        PRINT ends; KX.INFO(SOUND)
        SUB Done
          ends = ends + 1
        END SUB)"),
              " 1OFF\n");
    core->Stop();
    // 8 rows of 6 ticks at 125 beats a minute; a 32-byte cycle at period 428 is about 259 Hz.
    const double played = capture.Seconds();
    EXPECT_GT(played, 0.96);
    // Counted back from the end because the capture begins with the play typed above. The window
    // ends 0.4 s before the end, clear of the tail.
    EXPECT_NEAR(capture.Stat(1, played - 0.9, 0.5, "sinc -400").frequency, 259, 10);
}

TEST_F(SoundFiles, AModuleInPsramIsFreedWhenItEnds)
{
    core->Configure({"OPTION CPUSPEED 150000", "OPTION PSRAM PIN GP8"});
    PutFile(OnB("tune.mod"), MakeModule("quillon test"));
    // The free memory before and after must match: the module's block is given back when the song
    // ends, with no PLAY STOP or CLOSE.
    EXPECT_EQ(Run(R"(free = KX.INFO(HEAP)
        PLAY MODFILE "tune", Done
        PAUSE 1500
        PRINT KX.INFO(SOUND); KX.INFO(HEAP) - free
        SUB Done
        END SUB)"),
              "OFF 0\n");
}

} // namespace
} // namespace test
