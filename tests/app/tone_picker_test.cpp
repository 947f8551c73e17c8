// The Tone Picker window: typed frequencies, notes and sliders, the PLAY TONE line it inserts, and what it plays.

#include "host/editor/editor_text.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/sound/sound_state.h"
#include "host/interpreter/sound/tone_picker.h"
#include "host/toolkit/desktop.h"
#include "host/toolkit/window.h"
#include "platform/sound_output.h"
#include "tests/app/support/app_test.h"
#include "tests/support/process.h"

#include <cstdlib>
#include <regex>
#include <sstream>

namespace {

using testing::IsEmpty;
using ToneWindow = test::AppTest;

// The sliders hold positions from 0 to 1000, not frequencies; SliderToFrequency and
// FrequencyToSlider translate between them.
constexpr ui::Window kWindow{ui::HostWindowId::TonePicker};
constexpr ui::Slider kLeftSlider{kWindow, 475};
constexpr ui::TextField kLeftHz{kWindow, 476};
constexpr ui::Combo kLeftNote{kWindow, 477};
constexpr ui::CheckBox kMatchPair{kWindow, 478};
constexpr ui::TextField kRightHz{kWindow, 479};
constexpr ui::Slider kRightSlider{kWindow, 480};
constexpr ui::CheckBox kSlideTogether{kWindow, 482};
constexpr ui::TextField kDuration{kWindow, 483};
constexpr ui::Button kPlay{kWindow, 484};
constexpr ui::Label kNoteLine{kWindow, 486};
constexpr ui::TextField kCodeLine{kWindow, 487};
constexpr ui::Button kInsert{kWindow, 489};

// Types over what the field holds.
void Retype(test::AppTest& test, ui::TextField field, std::string_view text)
{
    // Typing replaces a selection, but typing nothing would leave the old text standing, so an
    // empty text needs the Backspace below.
    field.SelectAll();
    test.Type(field, text);
    if (text.empty())
        test.Press(kWindow, ui::KeyCombination(ui::Key::Backspace));
}

TEST(TonePickerArithmetic, NotesSlidersAndTheToneLine)
{
    using namespace host;
    // The note names count cents from the nearest note: 1200 * log2(445 / 440) is 19.6, shown as
    // 20. 4 Hz lies 12.38 semitones below C-1, so it is C-2 less 38 cents, which needs rounding
    // that is right below zero too.
    const struct {
        double frequency;
        const char* name;
    } kNotes[] = {{440, "A4 0 cents"}, {445, "A4 20 cents"}, {261.63, "C4 0 cents"}, {27.5, "A0 0 cents"},
                  {0, "silent"},       {-5, "silent"},      {4, "C-2 -38 cents"}};
    for (const auto& note : kNotes)
        EXPECT_EQ(FormatNoteName(note.frequency), note.name) << note.frequency;
    // The slider is logarithmic, with three decades from 20 to 20000 Hz over 1000 positions: 200
    // Hz is one decade up, 333, and 2000 Hz two, 667. Frequencies outside the scale stop at its
    // ends.
    const std::pair<double, int> kPositions[] = {{10, 0}, {20, 0}, {200, 333}, {2000, 667}, {30000, 1000}};
    for (const auto& [frequency, position] : kPositions)
        EXPECT_EQ(FrequencyToSlider(frequency), position) << frequency;
    EXPECT_EQ(SliderToFrequency(0), 20);
    // Halfway is 20 * 10^1.5 = 632.5, not the arithmetic middle.
    EXPECT_EQ(SliderToFrequency(500), 632);
    EXPECT_EQ(SliderToFrequency(1000), 20000);
    const std::vector<std::string> notes = NoteListEntries();
    // Seven octaves of 12 notes from C1 and the closing C8 make 85. A4 is 45 semitones above C1,
    // hence its index, which a later test selects.
    ASSERT_EQ(notes.size(), 85u);
    EXPECT_EQ(notes[0], "C1   32.7 Hz");
    EXPECT_EQ(notes[45], "A4   440 Hz");
    EXPECT_EQ(notes[84], "C8   4186.01 Hz");
    EXPECT_EQ(BuildPlayToneText(440, 440.5, 250), "PLAY TONE 440, 440.5, 250");
    // A duration of 0 is left out of the line instead of being written as a third argument.
    EXPECT_EQ(BuildPlayToneText(440, 440, 0), "PLAY TONE 440, 440");
    // A field that does not start with a number counts as 0, and text after a number is ignored,
    // so half-typed input still gives a value.
    EXPECT_EQ(FieldNumber("abc"), 0);
    EXPECT_EQ(FieldNumber(" 12.5x"), 12.5);
}

TEST_F(ToneWindow, TypingAFrequencyMovesItsSliderAndTheInsertedLineRuns)
{
    Start();
    Choose(ui::Command::TonePicker);
    ASSERT_TRUE(kWindow.IsShown());
    EXPECT_THAT(ui::robot::FindClippedGadgets(kWindow), IsEmpty());
    Retype(*this, kLeftHz, "445");
    // The right side was not touched and shows the 440 Hz it starts with.
    EXPECT_EQ(kNoteLine.Text(), "Left A4 20 cents      Right A4 0 cents");
    EXPECT_EQ(kLeftSlider.Value(), host::FrequencyToSlider(445));
    EXPECT_EQ(kCodeLine.Text(), "PLAY TONE 445, 440, 250");

    // A frequency off the slider's scale leaves the slider alone.
    const int position = kLeftSlider.Value();
    // 15 Hz is below the slider's 20 Hz end. The note line still follows it: 15 Hz is 10.5
    // semitones above C-1 and goes to the nearest note, B-1.
    Retype(*this, kLeftHz, "15");
    EXPECT_EQ(kLeftSlider.Value(), position);
    EXPECT_EQ(kNoteLine.Text().substr(0, 9), "Left B-1 ");
    Retype(*this, kLeftHz, "445");

    SetProgram("PRINT \"after\"\n");
    Click(kInsert);
    EXPECT_EQ(Status(), "Inserted PLAY TONE 445, 440, 250");
    // The line goes in at the cursor, here the start of the text, and brings no line end, so the
    // program is set afresh below before it is run.
    EXPECT_EQ(host::GetEditorText(), "PLAY TONE 445, 440, 250PRINT \"after\"\n");
    // The pause outlasts the 250 ms tone, so "played" is printed after it has ended.
    SetProgram("PLAY TONE 445, 440, 250\nPAUSE 300\nPRINT \"played\"\n");
    // The audio pins have to be set before the run for PLAY to have an output.
    Type(ui::kCommandBox, "OPTION AUDIO GP18, GP19\n");
    EXPECT_EQ(RunOnHost(host::GetEditorText()), "played\n") << Status();
}

// Each side of a captured WAV file, as sox's stat finds it.
std::map<std::string, double> SideStat(const std::filesystem::path& wav, int side)
{
    // remix picks the one side, counted from 1, so that the other cannot blur the figures. stat
    // writes its report to the error stream, which is why Errors() is read.
    test::Process sox({"sox", wav.string(), "-n", "remix", std::to_string(side), "stat"});
    EXPECT_EQ(sox.Wait(), 0) << sox.Errors();
    std::map<std::string, double> values;
    // The name is taken up to the colon with its inner spaces unchanged, so a lookup must spell it
    // as sox does, such as "Rough   frequency" with three spaces. Rows that are not a name and one
    // number are passed over.
    const std::regex row(R"(^([A-Za-z ()]+?):\s+(-?[0-9.]+)\s*$)");
    std::istringstream rows(sox.Errors());
    for (std::string line; std::getline(rows, line);) {
        std::smatch match;
        if (std::regex_match(line, match, row))
            values[match[1]] = std::stod(match[2]);
    }
    return values;
}

TEST_F(ToneWindow, SlidingTogetherKeepsTheRatioAndEachSidePlaysItsOwnTone)
{
    const std::filesystem::path wav = folder.Path() / "captured.wav";
    // Set before Start, so that the program's sound goes to the file from the beginning.
    setenv("QLN_SOUND_OUTPUT", ("wav:" + wav.string()).c_str(), 1);
    Start();
    Choose(ui::Command::TonePicker);
    Select(kLeftNote, 45);
    EXPECT_EQ(kLeftHz.Text(), "440");
    Retype(*this, kRightHz, "1000");
    Click(kSlideTogether);
    // Both positions are read after the fields were set, because only the distance moved is
    // checked.
    const int left_before = kLeftSlider.Value();
    const int right_before = kRightSlider.Value();
    // On a logarithmic scale an equal distance is an equal factor: 60 positions multiply by
    // 10^0.18, about 1.51. The sides go from 440 and 1000 Hz to about 664 and 1510 Hz.
    Slide(kLeftSlider, left_before + 60);
    EXPECT_EQ(kLeftHz.Text(), host::FormatTrimmedDecimal(host::SliderToFrequency(left_before + 60)));
    EXPECT_EQ(kRightHz.Text(), host::FormatTrimmedDecimal(host::SliderToFrequency(right_before + 60)));
    EXPECT_EQ(kRightSlider.Value(), right_before + 60);

    // Match pair takes the right side over and disables it.
    Click(kMatchPair);
    EXPECT_EQ(kRightHz.Text(), kLeftHz.Text());
    EXPECT_FALSE(kRightSlider.IsEnabled());
    EXPECT_FALSE(kSlideTogether.IsEnabled());
    // Unticking gives the right side back, so it can be set to a tone clearly different from the
    // left one.
    Click(kMatchPair);
    Retype(*this, kRightHz, "1000");

    Retype(*this, kDuration, "400");
    Click(kPlay);
    const std::string line = kCodeLine.Text();
    EXPECT_EQ(Status(), line);
    // The clock starts when the lambda is made. 700 ms leaves time for the 400 ms tone to end
    // while the main loop keeps turning.
    ASSERT_TRUE(RunUntil([start = std::chrono::steady_clock::now()] {
        return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(700);
    }));
    // The output is stopped before sox opens the file, so that it is no longer being written.
    platform::StopSoundOutput();
    const double left = host::FieldNumber(kLeftHz.Text());
    const auto left_side = SideStat(wav, 1);
    const auto right_side = SideStat(wav, 2);
    // sox's figure is only an estimate, hence the 3 percent. Since the two tones are well apart,
    // swapped or mixed sides would fail.
    EXPECT_NEAR(left_side.at("Rough   frequency"), left, left * 0.03);
    EXPECT_NEAR(right_side.at("Rough   frequency"), 1000, 30);

    SetProgram("");
    Click(kInsert);
    // In an empty editor the inserted line is the whole text, again without a line end.
    EXPECT_EQ(host::GetEditorText(), line);
    // The variable belongs to the process, not to this test's folder, so it is taken back.
    unsetenv("QLN_SOUND_OUTPUT");
}

TEST_F(ToneWindow, PlayRefusesWhatPlayToneWouldRefuse)
{
    Start();
    Choose(ui::Command::TonePicker);
    // 30000 is above the 22050 Hz limit, so Play must answer with a message in the status line.
    Retype(*this, kLeftHz, "30000");
    Click(kPlay);
    EXPECT_EQ(Status(), "Tone Picker: frequency must be 0 to 22050 Hz, as PLAY TONE");
    Retype(*this, kLeftHz, "abc");
    // Text that is no number gives 0, which is within the range and stands for a silent side.
    EXPECT_EQ(kCodeLine.Text(), "PLAY TONE 0, 440, 250");
    // An empty duration counts as 0 and so drops out of the line.
    Retype(*this, kDuration, "");
    EXPECT_EQ(kCodeLine.Text(), "PLAY TONE 0, 440");
}

} // namespace

namespace {

TEST_F(ToneWindow, LiveFollowsTheSlidersUntilUnticked)
{
    constexpr ui::CheckBox kLive{kWindow, 490};
    Start();
    Choose(ui::Command::TonePicker);
    // A reference, so each look below sees the handles as they are at that moment. A handle of 0
    // means that the channel plays nothing; the left and right tones use neighbouring channels.
    const auto& channels = host::g_SoundChannels.sound;
    Click(kLive);
    const host::SoundHandle first = channels[host::kLeftToneChannel];
    EXPECT_NE(first, 0);
    EXPECT_NE(channels[host::kLeftToneChannel + 1], 0);
    Slide(kLeftSlider, 700);
    // Moving the slider starts a new sound in place of the old one, which shows as a different
    // handle.
    EXPECT_NE(channels[host::kLeftToneChannel], first);
    EXPECT_EQ(kLeftHz.Text(), host::FormatTrimmedDecimal(host::SliderToFrequency(700)));
    Click(kLive);
    // Unticking must silence both sides, including the right one, whose slider was never moved.
    EXPECT_EQ(channels[host::kLeftToneChannel], 0);
    EXPECT_EQ(channels[host::kLeftToneChannel + 1], 0);
}

} // namespace
