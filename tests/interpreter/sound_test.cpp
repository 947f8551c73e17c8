// PLAY on the host interpreter: the synthesised waves, the channel volumes, the envelope, and what a captured output
// holds, judged by sox.

#include "common/text/encoding.h"
#include "host/devices/models/core_link.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/statements/dispatcher.h"
#include "host/interpreter/sound/sound_service.h"
#include "host/interpreter/sound/sound_state.h"
#include "platform/clock.h"
#include "platform/sound_output.h"
#include "tests/support/host/headless_host.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace host {
namespace {

// Returns the error message of the line, or an empty string when it was accepted.
std::string Typed(std::string_view line)
{
    return test::HeadlessHost::Type(line);
}

// The sound output goes to a WAV file of the test's own; it must be chosen before the first sound.
class CapturedSound {
public:
    CapturedSound() : path_(folder_.Path() / "captured.wav")
    {
        // Declare this object before anything in the test that can make a sound, or the output
        // will already have been chosen.
        setenv("QLN_SOUND_OUTPUT", ("wav:" + path_.string()).c_str(), 1);
    }
    // Without this, the next test in the same process would still be pointed at a file whose
    // folder is gone.
    ~CapturedSound() { unsetenv("QLN_SOUND_OUTPUT"); }

    // Plays out what is queued and closes the file; later sounds are dropped.
    void Finish() { platform::StopSoundOutput(); }

    // What sox's stat finds in one side (1 left, 2 right).
    std::map<std::string, double> Stat(int side)
    {
        // sox writes the report of stat to its error stream, which is why Errors() is parsed below
        // even after a success. The -n stands for no output file.
        test::Process sox({"sox", path_.string(), "-n", "remix", std::to_string(side), "stat"});
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method has to
        // return the map.
        EXPECT_EQ(sox.Wait(), 0) << sox.Errors();
        std::map<std::string, double> values;
        // The name is matched as it is printed, with its inner runs of spaces, so the keys need
        // them too: "RMS     amplitude" has five. A key that differs makes at() throw.
        const std::regex row(R"(^([A-Za-z ()]+?):\s+(-?[0-9.]+)\s*$)");
        std::istringstream rows(sox.Errors());
        for (std::string line; std::getline(rows, line);) {
            std::smatch match;
            if (std::regex_match(line, match, row))
                values[match[1]] = std::stod(match[2]);
        }
        return values;
    }

private:
    // Has to stay above path_: members are initialised in the order of declaration, and path_ is
    // built from this folder.
    test::TemporaryFolder folder_;
    std::filesystem::path path_;
};

// A frame is 4 bytes, two 16-bit samples, after a header of 44 bytes. 440 Hz gets 11025 frames, a
// quarter of a second and exactly 110 cycles. 22050 Hz has two frames a cycle, so an odd 11025
// would cut one in half and it gets 11026.
TEST(Sound, ToneImagesHoldWholeCyclesOnTheirSide)
{
    const struct {
        char type;
        double frequency;
        size_t bytes;
    } kCases[] = {
        {'S', 440, 11025 * 4 + 44}, {'S', 0.5, 44100 * 4 + 44}, {'S', 22050, 11026 * 4 + 44},
        {'P', 20000, 10000 * 4 + 44}, {'N', 1000, 22050 * 4 + 44},
    };
    for (const auto& tone : kCases) {
        const std::vector<uint8_t> image = SynthesiseToneImage(tone.type, tone.frequency, 0, 0.8);
        EXPECT_EQ(image.size(), tone.bytes) << tone.type << tone.frequency;
        EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "RIFF");
        // In a plain 44-byte WAV header the size of the sample data is the last field, at offset
        // 40.
        uint32_t data_bytes = 0;
        std::memcpy(&data_bytes, image.data() + 40, 4);
        EXPECT_EQ(data_bytes, tone.bytes - 44);
        bool right_silent = true;
        // The first frame starts at 44 with its left sample, so the right ones start at 46 and
        // come every 4 bytes. Side 0 is the left side.
        for (size_t at = 46; at < image.size(); at += 4)
            right_silent = right_silent && image[at] == 0 && image[at + 1] == 0;
        EXPECT_TRUE(right_silent) << tone.type;
    }
    // The loaded wave: entry 0 is the most negative value.
    g_WaveTable.fill(0);
    const std::vector<uint8_t> user = SynthesiseToneImage('U', 440, 2, 1.0);
    // The sample is stored low byte first, and the cast brings back its sign. Full volume reaches
    // -32767, not -32768.
    EXPECT_EQ(static_cast<int16_t>(user[44] | user[45] << 8), -32767);
}

// Side 0 takes the left volume, 1 the right, and 2 the mean of both: 100 and 0 give 50. The level
// counts in 25ths for channels 0 to 2, while channels 8 and 9 give their side's volume even at
// level 0.
TEST(Sound, ChannelVolumesFollowSideLevelGainAndMute)
{
    SoundChannels& channels = g_SoundChannels;
    channels.left_volume = 100;
    channels.right_volume = 0;
    const struct {
        int channel, side, level;
        int volume;
    } kCases[] = {{0, 2, 25, 50}, {0, 0, 25, 100}, {1, 1, 25, 0}, {8, 0, 0, 100}, {9, 1, 0, 0}};
    for (const auto& c : kCases) {
        channels.side[c.channel] = c.side;
        channels.level[c.channel] = c.level;
        EXPECT_EQ(GetChannelVolume(c.channel), c.volume) << c.channel << " side " << c.side;
    }
    channels.right_volume = 100;
    channels.level[2] = 13;
    channels.side[2] = 2;
    // 13 of 25 at a volume of 100 on both sides is 52.
    EXPECT_EQ(GetChannelVolume(2), 52);
    // A gain that is not a number has to end as silence, not as whatever a conversion to an
    // integer would make of it.
    channels.gain[2] = std::nan("");
    EXPECT_EQ(GetChannelVolume(2), 0);
    // Muting leaves the stored volumes alone, so the master volume is back at 100 once it is
    // lifted. The flag is global and has to be cleared again for the tests that follow.
    g_SoundMuted = true;
    EXPECT_EQ(GetChannelVolume(8), 0);
    EXPECT_EQ(GetMasterVolume(), 0);
    g_SoundMuted = false;
    EXPECT_EQ(GetMasterVolume(), 100);
}

// With the start at 1000 ms, the attack climbs to 1.0 by 1100, and the decay falls to the sustain
// level of 0.5 by 1200. That level then holds for as long as no release has begun.
TEST(Sound, SampleEnvelopeRisesFallsAndReleases)
{
    SampleVoice& voice = g_SampleVoices[0];
    voice = {.attack = 100, .decay = 100, .release = 300, .sustain = 0.5, .start_time = 1000};
    bool done = false;
    EXPECT_DOUBLE_EQ(SampleEnvelopeLevel(0, 1050, done), 0.5);
    EXPECT_DOUBLE_EQ(SampleEnvelopeLevel(0, 1100, done), 1.0);
    EXPECT_DOUBLE_EQ(SampleEnvelopeLevel(0, 1200, done), 0.5);
    EXPECT_DOUBLE_EQ(SampleEnvelopeLevel(0, 5000, done), 0.5);
    EXPECT_FALSE(done);
    voice.release_start = 6000;
    voice.release_level = 0.5;
    // The release falls in a straight line from release_level: 150 of its 300 ms leave half of
    // 0.5.
    EXPECT_DOUBLE_EQ(SampleEnvelopeLevel(0, 6150, done), 0.25);
    EXPECT_FALSE(done);
    EXPECT_DOUBLE_EQ(SampleEnvelopeLevel(0, 6300, done), 0.0);
    EXPECT_TRUE(done);
    // With a sustain level of 0 nothing is left to hold after the decay, so the note is done at
    // 200 ms without a release. Assigning the whole voice also puts the release fields back to
    // their defaults.
    voice = {.attack = 100, .decay = 100, .sustain = 0, .start_time = 0};
    done = false;
    SampleEnvelopeLevel(0, 200, done);
    EXPECT_TRUE(done);
}

TEST(Sound, FormsCheckTheirArgumentsBeforeAnythingChanges)
{
    test::HeadlessHost host;
    // Has to come before OPTION AUDIO, which ends the state that this error depends on.
    EXPECT_EQ(Typed("PLAY TONE 440, 440"), "Audio not enabled");
    ASSERT_EQ(Typed("OPTION AUDIO GP18, GP19"), "");
    ASSERT_EQ(Typed("DIM a(1), b(1)"), "");
    // The rows share one session and run in order, so an accepted row, marked by an empty message,
    // sets the scene for later ones: PLAY STOP has to precede the PLAY PAUSE that finds nothing
    // playing. Position M is accepted although the message lists L, R and B.
    const struct {
        const char* line;
        const char* message;
    } kLines[] = {
        {"PLAY", "Use PLAY TONE | SOUND | SAMPLE | RELEASE | STOP | PAUSE | RESUME | VOLUME | WAV | FLAC | MP3 | "
                 "MIDIFILE | MODFILE | MODSAMPLE | NEXT | PREVIOUS | TTS | MIDI | NOTE | HALT | CONTINUE | LOAD SOUND"},
        {"PLAY TONE 440", "Use PLAY TONE left, right [, duration [, interrupt]]"},
        {"PLAY TONE 30000, 440", "PLAY TONE: frequency must be 0 to 22050 Hz"},
        {"PLAY TONE 440, 440, 100, nowhere", "PLAY: interrupt routine NOWHERE not found"},
        {"play tone 0, 0", ""},
        {"PLAY SOUND 5, L, S, 440", "PLAY SOUND: channel must be 1 to 4"},
        {"PLAY SOUND 1, X, S, 440", "PLAY SOUND: position must be L, R or B"},
        {"PLAY SOUND 1, L, S", "PLAY SOUND: frequency must be 1 to 20000 Hz"},
        {"PLAY SOUND 1, L, N", ""},
        {"PLAY SOUND 1, L, S, 440, 26", "PLAY SOUND: volume must be 0 to 25"},
        {"PLAY SOUND 1, L, U, 440", "PLAY SOUND: type U needs PLAY LOAD SOUND first"},
        {"PLAY SOUND 2, M, S, 440", ""},
        {"PLAY SAMPLE a(), b(), 440, 0, 0, 100", "Use PLAY SAMPLE left%(), right%(), freq, attack, decay, sustain, "
                                                 "release [, freqR, attackR, decayR, sustainR, releaseR] [, interrupt]"},
        {"PLAY RELEASE", "PLAY RELEASE: no PLAY SAMPLE note is playing"},
        {"PLAY VOLUME 100.5, 0.5", "PLAY VOLUME: 0 to 100"},
        {"PLAY VOLUME 50.5, 49.5", ""},
        {"PLAY STOP", ""},
        {"PLAY PAUSE", "PLAY PAUSE: nothing is playing"},
        {"PLAY NEXT", "PLAY NEXT: no folder of files is playing"},
        {"PLAY TTS \"hello\", 300", "PLAY TTS: speed must be 1 to 255"},
        {"PLAY NOTE ON 0, 60", "Use PLAY NOTE ON channel%, note%, velocity%"},
        {"PLAY NOTE OFF 0, 60", "Use PLAY MIDI first"},
        {"PLAY WAV \"nothing\"", "File not found: nothing"},
        {"PLAY STREAM", "PLAY STREAM sends data to a VS1053 board, which Quillon doesn't simulate"},
    };
    for (const auto& line : kLines)
        EXPECT_EQ(Typed(line.line), line.message) << line.line;
    // Both 50.5 and 49.5 end as 50, so halves go to the even number; rounding halves up would give
    // 51, and cutting off would give 49. The refusal of 100.5 shows that the range is tested
    // before rounding, which would have made it 100.
    EXPECT_EQ(g_SoundChannels.left_volume, 50);
    EXPECT_EQ(g_SoundChannels.right_volume, 50);
}

// 4096 elements hold one value each, and 1024 elements hold four values each, 16 bits apart with
// the lowest first. Both fill the same table of 4096 entries.
TEST(Sound, LoadSoundTakesItsFormFromTheArraySizeAndReadsExactIntegers)
{
    test::HeadlessHost host;
    ASSERT_EQ(Typed("OPTION AUDIO GP18, GP19"), "");
    // Only the first elements are set: the size, not a last element, says that this is one value an element.
    host.Run("DIM w%(4095)\nw%(0) = 4095 : w%(1) = 1 : w%(2) = &H1234\nPLAY LOAD SOUND w%()\n");
    EXPECT_EQ(host.status.find("Error"), std::string::npos) << host.status;
    EXPECT_EQ(g_WaveTable[0], 4095);
    EXPECT_EQ(g_WaveTable[1], 1);
    // An entry keeps the low 12 bits of its element, so &H1234 becomes 0x234.
    EXPECT_EQ(g_WaveTable[2], 0x234);
    // Four values packed in one element, the highest above what a double holds exactly.
    host.Run("DIM p%(1023)\np%(0) = 1 + (2 << 16) + (3 << 32) + (4095 << 48)\nPLAY LOAD SOUND p%()\n");
    EXPECT_EQ(host.status.find("Error"), std::string::npos) << host.status;
    // 4095 << 48 needs 60 bits, and doubles of that size lie 128 apart. Passing the element
    // through a double would lose the 1 in its lowest value.
    EXPECT_EQ((std::vector<int>{g_WaveTable[0], g_WaveTable[1], g_WaveTable[2], g_WaveTable[3], g_WaveTable[4]}),
              (std::vector<int>{1, 2, 3, 4095, 0}));
    // Goes up by one for each of the two loads.
    EXPECT_EQ(g_WaveTableGeneration, 2);
}

// The two sides get different frequencies so that a swap would show in the capture.
TEST(Sound, TimedToneSoundsOnEachSideAndCallsItsRoutineOnce)
{
    CapturedSound capture;
    test::HeadlessHost host;
    ASSERT_EQ(Typed("OPTION AUDIO GP18, GP19"), "");
    // The 3000 ms limit ends the wait if the routine is not called. The last PAUSE leaves time for
    // a wrong second call, which would turn the second 1 into a 2.
    const std::string output = host.Run("PLAY TONE 440, 880, 500, done\n"
                                        "t = TIMER : DO WHILE n = 0 AND TIMER - t < 3000 : LOOP\n"
                                        "PRINT n; TIMER - t >= 450\n"
                                        "PAUSE 200 : PRINT n\n"
                                        "SUB done\n  n = n + 1\nEND SUB\n");
    EXPECT_EQ(output, " 1 1\n 1\n");
    // The file has to be closed before sox reads it.
    capture.Finish();
    const auto left = capture.Stat(1);
    // sox estimates this frequency from the samples, hence the tolerance.
    EXPECT_NEAR(left.at("Rough   frequency"), 440, 10);
    EXPECT_GT(left.at("RMS     amplitude"), 0.3);
    const auto right = capture.Stat(2);
    EXPECT_NEAR(right.at("Rough   frequency"), 880, 15);
}

// 500 ms sound before the pause, so 1500 of the 2000 are left. 1450 ms after the resume the tone
// still holds, and 100 ms later it has run out.
TEST(Sound, APausedToneEndsTheRestOfItsTimeAfterTheResume)
{
    test::HeadlessHost host;
    test::FakeClock clock;
    ASSERT_EQ(Typed("OPTION AUDIO GP18, GP19"), "");
    ASSERT_EQ(Typed("PLAY TONE 440, 440, 2000"), "");
    clock.Sleep(500);
    ASSERT_EQ(Typed("PLAY PAUSE"), "");
    clock.Sleep(3000);
    // 3500 ms have gone by since the start, so an end time that was not held back by the pause
    // would stop the tone here. The service is called by hand because no program is running to do
    // it.
    ServiceSound(0);
    EXPECT_EQ(g_SoundChannels.play_state, "TONE");
    ASSERT_EQ(Typed("PLAY RESUME"), "");
    clock.Sleep(1450);
    ServiceSound(0);
    EXPECT_EQ(g_SoundChannels.play_state, "TONE");
    clock.Sleep(100);
    ServiceSound(0);
    EXPECT_EQ(g_SoundChannels.play_state, "OFF");
    // The end of the time must also release the channel's sound, not just change the state.
    EXPECT_EQ(g_SoundChannels.sound[kLeftToneChannel], 0);

    // Without a duration the routine is dropped and the tone holds.
    host.Run("PLAY TONE 440, 440, , there\nSUB there\nEND SUB\n");
    // An empty name means that no routine is waiting for the tone.
    EXPECT_EQ(g_PlayInterrupts.tone, "");
}

TEST(Sound, SoundChannelsShareTheOutputAndFreeTheirSlots)
{
    test::HeadlessHost host;
    ASSERT_EQ(Typed("OPTION AUDIO GP18, GP19"), "");
    ASSERT_EQ(Typed("PLAY SOUND 2, B, Q, 300, 13"), "");
    EXPECT_EQ(g_SoundChannels.play_state, "SOUND");
    // The slot is not the channel number less one: PLAY SOUND 2 on both sides uses slot 2, and
    // PLAY SOUND 1 on the left uses slot 0 further down.
    EXPECT_NE(g_SoundChannels.sound[2], 0);
    EXPECT_EQ(GetChannelVolume(2), 52);
    // Type O switches the channel off. It was the last one sounding, so the whole output goes back
    // to OFF.
    ASSERT_EQ(Typed("PLAY SOUND 2, B, O"), "");
    EXPECT_EQ(g_SoundChannels.sound[2], 0);
    EXPECT_EQ(g_SoundChannels.play_state, "OFF");
    // A tone replaces them, and a sample may not start over it.
    ASSERT_EQ(Typed("PLAY SOUND 1, L, S, 440"), "");
    ASSERT_EQ(Typed("PLAY TONE 440, 440"), "");
    EXPECT_EQ(g_SoundChannels.sound[0], 0);
    ASSERT_EQ(Typed("DIM a(3), b(3)"), "");
    // A tone may push out the sound channels, but a sample is refused until PLAY STOP, and the
    // refusal must leave the tone alone.
    EXPECT_EQ(Typed("PLAY SAMPLE a(), b(), 440, 0, 0, 100, 0"), "Sound output in use (PLAY STOP first)");
    ASSERT_EQ(Typed("PLAY STOP"), "");
    ASSERT_EQ(Typed("PLAY SAMPLE a(), b(), 440, 0, 0, 100, 0"), "");
    EXPECT_EQ(g_SoundChannels.play_state, "SAMPLE");
    // With attack and decay both 0 the note is at its sustain level at once, and 100 there stands
    // for a gain of 1.0.
    EXPECT_EQ(g_SoundChannels.gain[kLeftToneChannel], 1.0);
    EXPECT_EQ(Typed("PLAY RELEASE"), "");
    // PLAY RELEASE records when the release began. Looking at voice 1 shows that the second voice
    // is released along with the first.
    EXPECT_NE(g_SampleVoices[1].release_start, 0);
}

// The place after the release time can hold either the second voice's frequency or a routine, and
// a routine's name there has to end the list. Sustain 0 lets the note finish by itself after 10 ms
// of attack and 10 of decay, so no PLAY RELEASE is needed.
TEST(Sound, ASampleListEndsAtARoutineName)
{
    test::HeadlessHost host;
    ASSERT_EQ(Typed("OPTION AUDIO GP18, GP19"), "");
    const std::string output = host.Run("DIM a(63), b(63)\n"
                                        "FOR i = 0 TO 63 : a(i) = 30000 * SIN(i / 10) : b(i) = a(i) : NEXT\n"
                                        "PLAY SAMPLE a(), b(), 440, 10, 10, 0, 0, finished\n"
                                        "t = TIMER : DO WHILE n = 0 AND TIMER - t < 2000 : LOOP\n"
                                        "PRINT n\n"
                                        "SUB finished\n  n = n + 1\nEND SUB\n");
    EXPECT_EQ(output, " 1\n") << host.status;
}

// The halted file is remembered by its name without the extension and found again whatever the
// case: "song" finds Song.mp3, while "Song.mp3" does not.
TEST(Sound, AHaltedMp3ContinuesByItsNameAlone)
{
    test::HeadlessHost host;
    ASSERT_EQ(Typed("OPTION AUDIO GP18, GP19"), "");
    const std::filesystem::path wav = host.DriveA() / "made.wav";
    test::Process sox({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav.string(), "synth", "1", "sine", "500"});
    ASSERT_EQ(sox.Wait(), 0) << sox.Errors();
    test::Process lame({"lame", "--silent", wav.string(), (host.DriveA() / "Song.mp3").string()});
    ASSERT_EQ(lame.Wait(), 0) << lame.Errors();
    // The length is in milliseconds. MP3 holds whole frames of about 26 ms and pads the ends, so a
    // second of sound comes out somewhat longer.
    EXPECT_NEAR(static_cast<double>(GetMediaFileLength((host.DriveA() / "Song.mp3").string())), 1000, 60);

    ASSERT_EQ(Typed("PLAY MP3 \"Song\""), "");
    EXPECT_EQ(g_SoundChannels.play_state, "MP3");
    // A real wait, since this test has no fake clock: the file has to play on past the 100 ms that
    // the halted position is compared with.
    platform::SleepMilliseconds(200);
    ASSERT_EQ(Typed("PLAY HALT"), "");
    EXPECT_EQ(g_SoundChannels.play_state, "OFF");
    EXPECT_GT(g_HaltedMp3.position, 100);
    EXPECT_EQ(Typed("PLAY CONTINUE \"Song.mp3\""), "PLAY CONTINUE: Song.mp3 wasn't halted");
    EXPECT_EQ(Typed("PLAY CONTINUE \"song\""), "");
    EXPECT_EQ(g_SoundChannels.play_state, "MP3");
    EXPECT_EQ(Typed("PLAY HALT"), "");
    // The HALT before this one has already stopped the file, so a second one must find nothing to
    // halt.
    EXPECT_EQ(Typed("PLAY HALT"), "PLAY HALT: no MP3 is playing");
}

TEST(Sound, VolumeSilencesOneSide)
{
    CapturedSound capture;
    test::HeadlessHost host;
    ASSERT_EQ(Typed("OPTION AUDIO GP18, GP19"), "");
    host.Run("PLAY VOLUME 100, 0\nPLAY TONE 440, 880, 400\nPAUSE 500\n");
    capture.Finish();
    EXPECT_NEAR(capture.Stat(1).at("Rough   frequency"), 440, 10);
    // Compared with a small threshold, not with 0, so that tiny residues in the capture do not
    // fail the test.
    EXPECT_LT(capture.Stat(2).at("RMS     amplitude"), 0.001);
}

// Writes 0.3 s of a sine as FLAC, by way of a WAV file in the same folder. A failed ASSERT in here
// leaves this helper but not the test that called it.
void MakeFlac(const std::filesystem::path& path, int frequency)
{
    const std::filesystem::path wav = path.parent_path() / "made.wav";
    test::Process sox({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav.string(), "synth", "0.3", "sine",
                       std::to_string(frequency)});
    ASSERT_EQ(sox.Wait(), 0) << sox.Errors();
    test::Process flac({"flac", "-s", "-f", "-o", path.string(), wav.string()});
    ASSERT_EQ(flac.Wait(), 0) << flac.Errors();
    // The folder is to be played as a whole, so the intermediate file must not stay in it.
    std::filesystem::remove(wav);
}

TEST(Sound, AFolderPlaysInNameOrderAndInterruptsAfterTheLastFile)
{
    CapturedSound capture;
    test::HeadlessHost host;
    ASSERT_EQ(Typed("OPTION AUDIO GP18, GP19"), "");
    std::filesystem::create_directory(host.DriveA() / "music");
    // b.flac is made before A.flac, so the order of creation would give the wrong sequence.
    MakeFlac(host.DriveA() / "music" / "b.flac", 600);
    MakeFlac(host.DriveA() / "music" / "A.flac", 300);

    // The status of each step, and the error that ends the run.
    EXPECT_EQ(host.Run("PLAY FLAC \"music\"\nPRINT KX.INFO(SOUND)\nPLAY NEXT\nPLAY NEXT\n"), "FLAC\n");
    EXPECT_EQ(host.status, "Error in line 4: PLAY NEXT: there is no next file");
    EXPECT_EQ(host.Run("PLAY FLAC \"music\"\nPLAY PREVIOUS\n"), "");
    EXPECT_EQ(host.status, "Error in line 2: PLAY PREVIOUS: there is no previous file");
    // Two files of 0.3 s take about 600 ms. More than 500 shows that the routine waited for both,
    // and the PAUSE 300 would reveal a second call.
    const std::string output = host.Run("PLAY FLAC \"music\", done\n"
                                        "t = TIMER : DO WHILE n = 0 AND TIMER - t < 3000 : LOOP\n"
                                        "e = TIMER - t : PAUSE 300\n"
                                        "PRINT n; e > 500; e < 1000\n"
                                        "SUB done\n  n = n + 1\nEND SUB\n");
    EXPECT_EQ(output, " 1 1 1\n");
    capture.Finish();
    EXPECT_GT(capture.Stat(1).at("RMS     amplitude"), 0.2);
}

// A module of one order: sample 1 (100 bytes) starts at once, and speed 1 gets through the 64 rows in 1.28 s.
void MakeModule(const std::filesystem::path& path)
{
    // 1084 bytes of header, one pattern of 64 rows by 4 channels by 4 bytes, which is 1024, and
    // then the 100 bytes of the sample.
    std::vector<uint8_t> module(1084 + 1024 + 100, 0);
    // The first sample's header follows the 20 bytes of the title. Its length is a big-endian
    // count of 16-bit words, so 50 means 100 bytes.
    const size_t header = 20;
    module[header + 22] = 0;
    module[header + 23] = 50; // words
    module[header + 25] = 64; // volume
    module[header + 29] = 1;  // no repeat
    module[950] = 1;          // one order
    module[951] = 127;
    // The tag sits after the order table and marks a module of four channels and 31 sample
    // headers; those headers take up 20 to 950.
    std::copy_n("M.K.", 4, module.begin() + 1080);
    // 0x1AC is the period of the note, 428. In 0x1F the 1 is the sample number and F the effect
    // that sets the speed, whose value is the last byte.
    const uint8_t cell[] = {0x01, 0xAC, 0x1F, 0x01}; // sample 1, C-2, speed 1
    std::copy_n(cell, 4, module.begin() + 1084);
    // The samples are signed bytes, so -100 is stored as 156. Alternating signs give the loudest
    // change at each step.
    for (size_t i = 0; i < 100; ++i)
        module[1084 + 1024 + i] = static_cast<uint8_t>(i % 2 ? 100 : -100);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(module.data()), module.size());
}

TEST(Sound, AModuleOfOneOrderEndsAndInterruptsButLoopsWithoutARoutine)
{
    CapturedSound capture;
    test::HeadlessHost host;
    ASSERT_EQ(Typed("OPTION AUDIO GP18, GP19"), "");
    MakeModule(host.DriveA() / "one.mod");
    // The single pass of 1.28 s lies well within the limits of 1000 and 2000 ms.
    const std::string output = host.Run("PLAY MODFILE \"one\", done\n"
                                        "t = TIMER : DO WHILE n = 0 AND TIMER - t < 4000 : LOOP\n"
                                        "e = TIMER - t\n"
                                        "PRINT n; e > 1000; e < 2000\n"
                                        "SUB done\n  n = n + 1\nEND SUB\n");
    EXPECT_EQ(output, " 1 1 1\n");

    // PAUSE 1800 is longer than one pass, so PLAY MODSAMPLE is accepted because the module has
    // started over. Sample 2 is empty, and playing it is no error either.
    host.Run("PLAY MODFILE \"one\"\nPAUSE 1800\nPLAY MODSAMPLE 1, 1\nPLAY MODSAMPLE 2, 1\nPAUSE 100\n");
    EXPECT_EQ(host.status.find("Error"), std::string::npos) << host.status;
    // The run has ended and the module with it, so there is nothing left to play a sample over.
    EXPECT_EQ(Typed("PLAY MODSAMPLE 1, 1"), "Samples play over MOD file");
}

// The text holds a $( ) substitution, backticks and both kinds of quote. If any of it reached a
// shell as code, a file x would appear in the current folder or on the drive.
TEST(Sound, SpeechTakesItsTextAsDataAndInterruptsWhenSaid)
{
    CapturedSound capture;
    test::HeadlessHost host;
    ASSERT_EQ(Typed("OPTION AUDIO GP18, GP19"), "");
    const std::filesystem::path touched = std::filesystem::current_path() / "x";
    // A file left by an earlier run would otherwise be taken for one made by this run.
    std::filesystem::remove(touched);
    const std::string output = host.Run("PLAY TTS \"$(touch x)'\" + CHR$(34) + \"`touch x`\", said\n"
                                        "t = TIMER : DO WHILE n = 0 AND TIMER - t < 8000 : LOOP\n"
                                        "PRINT n\n"
                                        "SUB said\n  n = n + 1\nEND SUB\n");
    EXPECT_EQ(output, " 1\n");
    EXPECT_FALSE(std::filesystem::exists(touched));
    EXPECT_FALSE(std::filesystem::exists(host.DriveA() / "x"));
    capture.Finish();
    EXPECT_GT(capture.Stat(1).at("RMS     amplitude"), 0.01);
}

TEST(Sound, SpeechWithoutATemporaryFolderIsAnErrorOfTheProgram)
{
    test::HeadlessHost host;
    ASSERT_EQ(Typed("OPTION AUDIO GP18, GP19"), "");
    // Points at a folder that does not exist. The failure has to come back as an error with the
    // program's line number, not as an exception that ends the host.
    setenv("TMPDIR", (host.DriveA() / "gone").c_str(), 1);
    host.Run("PLAY TTS \"hello\"\n");
    unsetenv("TMPDIR");
    EXPECT_EQ(host.status, "Error in line 1: PLAY TTS: speech couldn't be started");
}

TEST(Sound, AMidiFilePlaysThroughTheSynthAndInterruptsAtItsEnd)
{
    CapturedSound capture;
    test::HeadlessHost host;
    ASSERT_EQ(Typed("OPTION AUDIO GP18, GP19"), "");
    // One track: middle A for 96 of 96 ticks a beat, half a second at the usual tempo. The file has ended when the
    // synthesiser has let the note die away.
    const uint8_t tune[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                            'M', 'T', 'r', 'k', 0, 0, 0, 12, 0, 0x90, 69, 110, 96, 0x80, 69, 0, 0, 0xFF, 0x2F, 0};
    // The track length of 12 counts three events of 4 bytes: note on, note off after 96 ticks, and
    // end of track. It has to change along with the events.
    std::ofstream(host.DriveA() / "tune.mid", std::ios::binary).write(reinterpret_cast<const char*>(tune), sizeof tune);
    // The note lasts 500 ms, which sets the lower limit. The upper one is wide because the time
    // for the note to die away depends on the synthesiser.
    const std::string output = host.Run("PLAY MIDIFILE \"tune\", done\n"
                                        "t = TIMER : DO WHILE n = 0 AND TIMER - t < 8000 : LOOP\n"
                                        "e = TIMER - t\n"
                                        "PRINT n; e > 400; e < 6000\n"
                                        "SUB done\n  n = n + 1\nEND SUB\n");
    EXPECT_EQ(output, " 1 1 1\n") << host.status;
    capture.Finish();
    EXPECT_GT(capture.Stat(1).at("Maximum amplitude"), 0.05);
}

TEST(Sound, RealTimeMidiSoundsThroughTheSynth)
{
    CapturedSound capture;
    test::HeadlessHost host;
    ASSERT_EQ(Typed("OPTION AUDIO GP18, GP19"), "");
    // 192 is the program change for channel 0, here to program 0. The PAUSE keeps the note down
    // long enough to be heard in the capture.
    host.Run("PLAY MIDI\nPLAY MIDI CMD 192, 0, 0\nPLAY NOTE ON 0, 69, 120\nPAUSE 400\nPLAY NOTE OFF 0, 69\n");
    EXPECT_EQ(host.status.find("Error"), std::string::npos) << host.status;
    capture.Finish();
    EXPECT_GT(capture.Stat(1).at("RMS     amplitude"), 0.005);
}

} // namespace
} // namespace host
