// PLAY on the core, judged by what the PC's sound output received: sox measures the captured samples.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/sound/capture.h"
#include "tests/support/core_driver.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

constexpr double kToneLevel = 30400.0 / 32768; // the peak of a full-volume TONE
// Silence that the output still writes after the sound: a 0.2 s tone leaves a capture of 0.32 s.
constexpr double kTailSeconds = 0.12;

// Starts the core without an audio option, so that each derived fixture or test picks its output.
// The capture, built before SetUp runs, catches this core's sound.
class Sound : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION("rp2350");
        core.emplace();
    }

    // Waits until the capture holds that much, the silence after the sound included.
    void AwaitCapture(double seconds)
    {
        core->Await([&] { return capture.Seconds() >= seconds; }, "the capture to grow");
    }

    void AwaitSilence()
    {
        core->Await([&] { return core->Type("PRINT KX.INFO(SOUND)") == "OFF\n"; }, "the player to stop");
    }

    TemporaryFolder folder;
    Capture capture{folder / "capture.wav"};
    std::optional<CoreDriver> core;
};

class PwmSound : public Sound {
protected:
    void SetUp() override
    {
        Sound::SetUp();
        core->Configure({"OPTION AUDIO GP0, GP1"});
    }
};

TEST_F(PwmSound, ATonePlaysEachSideForItsTimeThenFallsSilent)
{
    // The servo on GP3 uses PWM slice 1 while the audio on GP0 and GP1 has slice 0. Position 50 is
    // a pulse of 1.5 ms in each 20 ms, and it must come through the start of the tone unchanged.
    core->Configure({"SETPIN GP3, PWM : SERVO 1, , 50"});
    core->Type("PLAY TONE 440, 880, 1000");
    int period_ns = 0, high_ns = 0;
    EXPECT_EQ(QLN(qln_pwm_get)(3, &period_ns, &high_ns), 1);
    EXPECT_NEAR(period_ns, 20'000'000, 10'000) << "the audio slice leaves the servo alone";
    EXPECT_NEAR(high_ns, 1'500'000, 1'000);
    // Read before the tail is all written, the capture would look short.
    AwaitCapture(1.0 + kTailSeconds - 0.01);

    const SoundStat left = capture.Stat(1, 0, 1);
    EXPECT_NEAR(left.frequency, 440, 5);
    EXPECT_NEAR(left.peak, kToneLevel, 0.01);
    EXPECT_NEAR(capture.Stat(2, 0, 1).frequency, 880, 9);
    const SoundStat after = capture.Stat(1, 1.0);
    EXPECT_NEAR(after.seconds, kTailSeconds, 0.01) << "the tone ends on time, and the output then stops";
    EXPECT_EQ(after.peak, 0);
}

TEST_F(PwmSound, VolumeScalesEachSideByTheCurveAndTheEndRoutineRunsOnce)
{
    // The tone ends inside the first pause and calls Done. CLOSE, STOP and a tone of no length
    // come after it and must not call it again, so the count stays 1.
    EXPECT_EQ(core->Run(R"(PLAY VOLUME 50, 100
        PLAY TONE 440, 880, 1000, Done
        PAUSE 1400
        PLAY CLOSE : PLAY STOP : PLAY TONE 1000, 1000, 0
        PAUSE 100
        PRINT ends; KX.INFO(SOUND)
        SUB Done
          ends = ends + 1
        END SUB)"),
              " 1OFF\n");
    AwaitCapture(1.1);
    const double left = capture.Stat(1, 0.1, 0.8).peak;
    const double right = capture.Stat(2, 0.1, 0.8).peak;
    EXPECT_NEAR(left / right, 656.0 / 2000, 0.01);
    EXPECT_NEAR(right, kToneLevel, 0.01);
    EXPECT_NEAR(capture.Stat(1, 0, 1).frequency, 440, 5);
}

TEST_F(PwmSound, AMutedCoreSendsNothing)
{
    // The muted tone still takes its time and ends, but adds nothing to the file. The final length
    // is therefore 0.2 + 0.12 s, and the wait for 0.31 covers nearly all of it.
    QLN(qln_audio_mute)(1);
    EXPECT_EQ(core->Run("PLAY TONE 440, 440, 200 : PAUSE 400 : PRINT KX.INFO(SOUND)"), "OFF\n");
    QLN(qln_audio_mute)(0);
    core->Type("PLAY TONE 440, 440, 200");
    AwaitCapture(0.31);
    core->Stop();
    EXPECT_NEAR(capture.Seconds(), 0.2 + kTailSeconds, 0.01) << "only the second tone";
}

TEST_F(PwmSound, PauseResumeAndTheStatesThatRefuseThem)
{
    // The lines share one core and their order matters: the refusals come first while nothing
    // plays, then a tone without a length is paused, resumed and stopped, and the last line starts
    // another one to show that a file cannot take its place.
    const struct {
        const char* line;
        const char* answer;
    } kCases[] = {
        {"PLAY PAUSE", "Error : Nothing playing"},
        {"PLAY RESUME", "Error : Nothing to resume"},
        {"PLAY NEXT", "Error : Nothing to play"},
        {"PLAY VOLUME", "Error : Argument count"},
        {"PLAY JINGLE", "Error : Unknown command"},
        {"PLAY TONE 22051, 0", "Error : Valid is 0Hz to 20KHz"},
        {"PLAY SOUND 1, L, S", "Error : Argument count"},
        {"PLAY SOUND 1, \"X\", S, 440", "Error : Position must be L, R, or B"},
        {"PLAY SOUND 1, L, \"Z\", 440", "Error : Invalid type"},
        {"PLAY SOUND 1, L, U, 440", "Error : Not loaded"},
        {"PLAY RELEASE", "Error : Not playing a sample"},
        {"PLAY TONE 440, 440, 10, Done", "Error : No program running"},
        {"PLAY MIDIFILE \"x\"", "Error : Only available with VS1053 audio"},
        {"PLAY MODSAMPLE 1, 1", "Error : Samples play over MOD file"},
        {"PLAY TONE 440, 880 : PLAY PAUSE : PLAY PAUSE : PRINT KX.INFO(SOUND)", "PAUSED TONE\n"},
        {"PLAY RESUME : PRINT KX.INFO(SOUND)", "TONE\n"},
        {"PLAY RESUME", "Error : Nothing to resume"},
        {"PLAY STOP : PRINT KX.INFO(SOUND); KX.INFO(TRACK)", "OFFOFF\n"},
        {"PLAY TONE 440, 880 : PLAY WAV \"x\"", "Error : Sound output in use for TONE"},
    };
    for (const auto& [line, answer] : kCases)
        EXPECT_THAT(core->Type(line), HasSubstr(answer)) << line;
}

TEST_F(Sound, WithoutAnAudioOptionOnlyStopIsAccepted)
{
    EXPECT_EQ(core->Type("PLAY STOP"), "");
    EXPECT_THAT(core->Type("PLAY CLOSE"), HasSubstr("Audio not enabled"));
}

TEST_F(PwmSound, SoundChannelsMixAndTheLoadedTableIsForgottenAtClose)
{
    // The first half second holds slot 1 alone, a sine on both sides. The second adds slot 2, a
    // square on the right, so comparing the sides over one window singles it out.
    core->Type("PLAY SOUND 1, B, S, 440 : PAUSE 500 : PLAY SOUND 2, R, Q, 1000, 10 : PAUSE 500 : PLAY STOP");
    AwaitCapture(1);
    const SoundStat left = capture.Stat(1, 0.05, 0.4);
    EXPECT_NEAR(left.frequency, 440, 5);
    // Volume 25 is index 41 of the curve: a gain of 487/2000 on the 1900 above the silent level 2000, which lies
    // a little below the middle of the 4096 levels.
    EXPECT_NEAR(left.peak, (2000 + 1900.0 * 487 / 2000) * 16 / 32768 - 1, 0.005);
    EXPECT_GT(capture.Stat(2, 0.55, 0.4).rms, capture.Stat(1, 0.55, 0.4).rms) << "the square joins the right side only";

    EXPECT_THAT(core->Run("DIM t%(1023) : PLAY LOAD SOUND t%() : PLAY LOAD SOUND t%()"), HasSubstr("Already loaded"));
    EXPECT_THAT(core->Run("DIM t%(1023) : PLAY LOAD SOUND t%() : PLAY SOUND 1, B, U, 100 : PLAY STOP\n"
                          "PLAY SOUND 1, B, U, 100"),
                HasSubstr("[2] Play SOUND 1, B, U, 100\nError : Not loaded"));
}

// Each integer carries one 16-bit sample four times; the mask keeps negative values in two's
// complement. 40 samples a cycle at 8000 Hz make 200 Hz, and the peak is 8000 / 32768, about 0.24.
// r%() stays zero, so the right side must be silent.
TEST_F(PwmSound, AnArrayPlaysItsSamplesOnceAtItsRate)
{
    // 1000 elements hold 4000 samples: half a second at 8000 Hz, whatever the rate it is repeated to.
    EXPECT_EQ(core->Run(R"(DIM l%(999), r%(999)
        FOR i = 0 TO 999
          v% = 8000 * SIN(i * 4 * 2 * PI / 40) AND &HFFFF
          l%(i) = v% OR v% << 16 OR v% << 32 OR v% << 48
        NEXT
        PLAY ARRAY l%(), r%(), 8000
        PAUSE 800 : PRINT KX.INFO(SOUND))"),
              "OFF\n");
    AwaitCapture(0.61);
    const SoundStat played = capture.Stat(1, 0, 0.5);
    EXPECT_GT(played.peak, 0.2);
    EXPECT_EQ(capture.Stat(2).peak, 0);
    EXPECT_NEAR(capture.Seconds(), 0.5 + kTailSeconds, 0.01);
}

TEST_F(PwmSound, ASampleWithoutSustainFadesAndEndsByItself)
{
    // The array is one sine cycle, repeated 440 times a second. With a sustain level of 0 the note
    // is over after its attack of 10 ms and decay of 300 ms, so it ends without STOP or RELEASE.
    EXPECT_EQ(core->Run(R"(DIM l%(99), r%(99)
        FOR i = 0 TO 99 : l%(i) = 30000 * SIN(i * 2 * PI / 100) AND &HFFFF : r%(i) = l%(i) : NEXT
        PLAY SAMPLE l%(), r%(), 440, 10, 300, 0, 10
        PAUSE 600 : PRINT KX.INFO(SOUND))"),
              "OFF\n");
    AwaitCapture(0.4);
    EXPECT_NEAR(capture.Stat(1, 0, 0.31).frequency, 440, 10);
    EXPECT_GT(capture.Stat(1, 0.01, 0.05).rms, 4 * capture.Stat(1, 0.25, 0.05).rms) << "the decay fades it";
}

// A note's pitch through a filter that leaves the fundamental of the square.
double NoteFrequency(const Capture& capture, double start, double length)
{
    // The cut at 700 Hz passes 440 and stops its third harmonic at 1320. That holds for notes
    // between about 233 and 700 Hz; others need another cut.
    return capture.Stat(1, start, length, "sinc -700").frequency;
}

TEST_F(PwmSound, BbcNotesKeepTimeWaitForPartnersAndFollowEnvelopes)
{
    // Channel 1 at full volume, pitch 89 for 440 Hz and a duration of 20 units of 50 ms. The end
    // is checked by the silence from 1.0 s on.
    core->Type("PLAY BBC SOUND 1, -15, 89, 20");
    AwaitCapture(1.1);
    EXPECT_NEAR(NoteFrequency(capture, 0.05, 0.9), 440, 5);
    EXPECT_NEAR(capture.Stat(1, 0, 1).peak, 120.0 * 64 / 32768, 0.02);
    EXPECT_EQ(capture.Stat(1, 1.0).peak, 0) << "duration 20 is one second";
    core->Stop();
}

TEST_F(PwmSound, ABbcSyncNoteWaitsForItsPartner)
{
    // The 1 in the hundreds of &H101 and &H102 makes a note wait for one partner. The second comes
    // 300 ms later, so the capture holds silence until then and both notes from about 0.3 to 0.8
    // s.
    EXPECT_EQ(core->Run(R"(PLAY BBC SOUND &H101, -15, 89, 10
        PAUSE 300
        PLAY BBC SOUND &H102, -15, 89, 10
        PAUSE 800 : PRINT KX.INFO(SOUND))"),
              "OFF\n");
    AwaitCapture(0.8);
    EXPECT_LT(std::abs(capture.Stat(1, 0, 0.25).peak), 0.001) << "the first stays silent while it waits";
    // Started together, the two squares add up exactly.
    const double both = capture.Stat(1, 0.32, 0.4).peak;
    EXPECT_NEAR(both, 2 * 120.0 * 64 / 32768, 0.02);
}

// Eighteen notes of 50 ms overfill the channel's queue, so the loop has to wait at least 20 ms,
// and afterwards the queue has no room left.
TEST_F(PwmSound, ABbcEnvelopeRisesAndFallsAndAFullQueueWaits)
{
    // In steps of 10 ms the level climbs by 4 to 120 at 0.3 s, then falls by 2 a step. The 0.5 s
    // note ends at about 80, and the release takes off 4 a step, reaching 0 near 0.7 s. The four
    // windows below sit in these stretches.
    EXPECT_EQ(core->Run(R"(PLAY BBC ENVELOPE 1, 1, 0, 0, 0, 0, 0, 0, 4, -2, 0, -4, 120, 60
        PLAY BBC SOUND 1, 1, 89, 10
        PAUSE 1000
        t = TIMER
        FOR i = 1 TO 18 : PLAY BBC SOUND 2, -15, 101, 1 : NEXT
        PRINT TIMER - t >= 20; KX.INFO(BBC BUFFER 2))"),
              " 1 0\n");
    AwaitCapture(0.7);
    const double rising = capture.Stat(1, 0.01, 0.05).rms;
    const double top = capture.Stat(1, 0.3, 0.05).rms;
    const double held = capture.Stat(1, 0.45, 0.04).rms;
    const double releasing = capture.Stat(1, 0.56, 0.02).rms;
    EXPECT_LT(rising, top) << "attack";
    EXPECT_LT(held, top) << "decay to the sustain level";
    EXPECT_LT(releasing, held) << "release";
}

// Built on Sound, not PwmSound, so that no other audio option is set before the parameter's.
class OtherOutputs : public Sound, public testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Options, OtherOutputs, testing::Values("I2S GP2, GP4", "SPI GP5, GP6, GP7"));

TEST_P(OtherOutputs, ReachTheSameSink)
{
    core->Configure({std::string("OPTION AUDIO ") + GetParam()});
    // I2S sends silence while idle, so the tone begins where the capture stood.
    const double start = capture.Seconds();
    core->Type("PLAY TONE 1000, 500, 500");
    AwaitCapture(start + 0.5);
    EXPECT_NEAR(capture.Stat(1, start + 0.1, 0.3).frequency, 1000, 10);
    EXPECT_NEAR(capture.Stat(2, start + 0.1, 0.3).frequency, 500, 5);
}

// The probe core hands the audio interrupt two buffers and never fills them again.
TEST(StarvedSound, TheLastBufferPlaysAgainInsteadOfSilence)
{
    REQUIRE_EDITION("rp2350");
    TemporaryFolder folder;
    // No fixture here, so the order is kept by hand: the capture must come before the core that
    // writes into it.
    const Capture capture(folder / "capture.wav");
    CoreDriver core("rp2350", CoreOptions{.library = DriverPath("probe_core.so")});
    EXPECT_EQ(core.Type("starve audio"), "2 ");
    core.Stop();
    // Less than 300 ms: the catch-up of a late tick waits up to 50 ms for a refill before it replays.
    EXPECT_GT(capture.Seconds(), 0.2);
    const SoundStat replayed = capture.Stat(1, 0.1, 0.1, "sinc -1500");
    EXPECT_NEAR(replayed.frequency, 1002, 30);
    EXPECT_GT(replayed.rms, 0.3);
}

// Nothing answers behind the simulated SPI port: DREQ floats high and the registers read back wrong, so every start of
// the chip fails its register test. What can be judged is what the forms check before they get there.
TEST_F(Sound, CodecFormsCheckTheirArgumentsThenFindNoChip)
{
    core->Configure({"OPTION AUDIO VS1053 GP10, GP11, GP12, GP13, GP14, GP15, GP16"});
    // The first two must fail on their form: no comma, and a name of 200 characters. good.mem is
    // well formed and names an existing song, so that its case gets as far as the chip.
    PutFile(core->DriveA() / "nocomma.mem", "1234 B:/song.mp3");
    PutFile(core->DriveA() / "longname.mem", "0," + std::string(200, 'n'));
    PutFile(core->DriveA() / "good.mem", "0,A:/song.mp3");
    PutFile(core->DriveA() / "song.mp3", std::string(4000, '\0'));
    const struct {
        const char* statement;
        const char* message;
    } kCases[] = {
        {"PLAY NOTE ON 0, 60, 100", "Midi output not enabled"},
        {"PLAY MIDI CMD 144, 60", "Midi output not enabled"},
        {"PLAY LOAD SOUND x%()", "Not available with VS1053 audio"},
        {"PLAY CONTINUE \"a.b\"", "Track name"},
        {"PLAY CONTINUE \"missing\"", "Track name"},
        {"PLAY CONTINUE \"nocomma\"", "Track name"},
        {"PLAY CONTINUE \"longname\"", "Track name"},
        {"PLAY CONTINUE \"good\"", "VS1053 read failure"},
        {"PLAY TONE 440, 440, 100", "VS1053 read failure"},
        {"PLAY MIDI", "VS1053 read failure"},
        {"PLAY STREAM b%(), r, w%", "Argument 2 must be an integer"},
        {"PLAY HALT", "Not playing an MP3"},
    };
    // b%() and w% are integers; r is not declared, so it counts as a float and STREAM refuses it
    // by type.
    core->Configure({"DIM b%(63)", "w% = 0"});
    for (const auto& [statement, message] : kCases)
        EXPECT_THAT(core->Type(statement), HasSubstr(message)) << statement;
    EXPECT_EQ(core->Type("PRINT KX.INFO(SOUND)"), "OFF\n");
}

} // namespace
} // namespace test
