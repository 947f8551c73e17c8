// The Tone Picker: a left and a right frequency by typing, by note or on a logarithmic slider, heard for a while or
// live, and written into the program as a PLAY TONE line. The gadgets are the model; nothing else keeps the fields.
#include "host/devices/models/core_link.h"
#include "host/devices/models/device_link.h"
#include "host/editor/editor_text.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/sound/sound_state.h"
#include "host/interpreter/sound/tone_picker.h"
#include "host/toolkit/desktop.h"
#include "host/toolkit/events.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/gadgets.h"
#include "host/toolkit/menus.h"
#include "host/toolkit/window.h"
#include "platform/clock.h"

#include <cstdio>

namespace host {
namespace {

constexpr ui::Window kWindow{ui::HostWindowId::TonePicker};
constexpr ui::Slider kLeftSlider{kWindow, 475};
constexpr ui::TextField kLeftHz{kWindow, 476};
constexpr ui::Combo kLeftNote{kWindow, 477};
constexpr ui::CheckBox kMatchPair{kWindow, 478};
constexpr ui::TextField kRightHz{kWindow, 479};
constexpr ui::Slider kRightSlider{kWindow, 480};
constexpr ui::Combo kRightNote{kWindow, 481};
constexpr ui::CheckBox kSlideTogether{kWindow, 482};
constexpr ui::TextField kDuration{kWindow, 483};
constexpr ui::Button kPlay{kWindow, 484};
constexpr ui::Button kStop{kWindow, 485};
constexpr ui::Label kNoteLine{kWindow, 486};
constexpr ui::TextField kCodeLine{kWindow, 487};
constexpr ui::Button kCopy{kWindow, 488};
constexpr ui::Button kInsert{kWindow, 489};
constexpr ui::CheckBox kLive{kWindow, 490};

// The limit itself is allowed. The status text in PlayTonePicker spells out the same number, so
// the two have to change together.
constexpr double kHighestToneHz = 22050;

// Holds what the gadgets can't tell: whether a preview sounds, who started it, when it ends and
// where the sliders last stood.
struct TonePicker {
    std::string live_key;  // the pair that Live last started, empty when Live does not play
    bool preview_playing = false;
    int64_t stop_time = 0; // of a timed preview; 0 = none
    // Both positions are those ApplyToneWindowInput last saw. OnToneSliderMoved subtracts them
    // from the new value to learn how far the user dragged.
    int left_position = 0;
    int right_position = 0;
};
TonePicker g_TonePicker;

double LeftFrequency()
{
    return FieldNumber(kLeftHz.Text());
}

double GetToneRightFrequency()
{
    // Reads the left field directly when the pair is matched, so the answer is right even before
    // ApplyToneWindowInput has copied the text across.
    return kMatchPair.IsTicked() ? LeftFrequency() : FieldNumber(kRightHz.Text());
}

int64_t DurationMs()
{
    const std::string text = kDuration.Text();
    return static_cast<int64_t>(FieldNumber(text));
}

std::string CurrentPlayToneText()
{
    return BuildPlayToneText(LeftFrequency(), GetToneRightFrequency(), DurationMs());
}

// A run on either engine may be using the sound output.
bool IsProgramRunning()
{
    return CurrentRun().IsActive();
}

bool InToneRange(double frequency)
{
    return frequency >= 0 && frequency <= kHighestToneHz;
}

void FreePreviewTones()
{
    // The right tone uses the channel after the left one, and both are released together.
    FreeChannelSound(kLeftToneChannel);
    FreeChannelSound(kLeftToneChannel + 1);
    g_TonePicker.preview_playing = false;
}

void StopTonePreview()
{
    g_TonePicker.stop_time = 0;
    // A timed preview can run out after the window has gone, so the gadget is checked first. Live
    // is unticked because the next UpdateLiveTone would otherwise start the tones again.
    if (kLive.Exists()) {
        kLive.SetTicked(false);
        g_TonePicker.live_key.clear();
    }
    if (g_TonePicker.preview_playing)
        FreePreviewTones();
}

// Brings the sound into line with the Live box and the fields. It is called after each input, so
// it has to do nothing when the pair has not changed.
void UpdateLiveTone()
{
    if (!kLive.Exists())
        return;
    TonePicker& picker = g_TonePicker;
    if (!kLive.IsTicked() || IsProgramRunning() || !g_SoundAvailable) {
        // A filled key means that Live started the sound. A preview from the Play button has an
        // empty key and goes on while the user edits the fields.
        if (!picker.live_key.empty() && picker.preview_playing)
            FreePreviewTones();
        picker.live_key.clear();
        return;
    }
    const double left = LeftFrequency();
    const double right = GetToneRightFrequency();
    if (!InToneRange(left) || !InToneRange(right))
        return; // the last valid pair goes on
    char key[96];
    // Two decimals decide whether the pair counts as changed: 440.001 and 440.004 both give
    // 440.00, and the tone is not restarted. The range test above keeps the text far shorter than
    // the buffer.
    std::snprintf(key, sizeof key, "%.2f,%.2f", left, right);
    if (key == picker.live_key && picker.preview_playing)
        return;
    picker.live_key = key;
    StartTone(0, left);
    StartTone(1, right);
    picker.preview_playing = true;
    // Drops the deadline of an earlier Play, which would otherwise make EndTimedPreview cut off
    // the live tone.
    picker.stop_time = 0;
}

// Derives everything else from the two Hz fields: sliders, note names, enabled gadgets, the code
// line and the live sound. Handlers that change a frequency write it to its field first and then
// call this.
void ApplyToneWindowInput()
{
    const double left = LeftFrequency();
    if (!kWindow.Exists())
        return;
    const bool matched = kMatchPair.IsTicked();
    if (matched && kRightHz.Text() != kLeftHz.Text())
        kRightHz.SetText(kLeftHz.Text());
    const double right = GetToneRightFrequency();
    TonePicker& picker = g_TonePicker;
    // A slider moves only for 20 to 20000 Hz, while a tone may be 0 to 22050. At 21000 Hz the
    // slider stays where it was, and the field still decides what is played.
    if (left >= 20 && left <= 20000)
        kLeftSlider.SetValue(FrequencyToSlider(left));
    if (right >= 20 && right <= 20000)
        kRightSlider.SetValue(FrequencyToSlider(right));
    // Read back from the gadgets, not calculated, so the next drag is measured from where the
    // sliders really stand, even when one was not moved above.
    picker.left_position = kLeftSlider.Value();
    picker.right_position = kRightSlider.Value();
    kNoteLine.SetText("Left " + FormatNoteName(left) + "      Right " + FormatNoteName(right));
    for (const ui::Gadget gadget : {ui::Gadget(kRightHz), ui::Gadget(kRightSlider), ui::Gadget(kRightNote),
                                    ui::Gadget(kSlideTogether)})
        gadget.Enable(!matched);
    kCodeLine.SetText(CurrentPlayToneText());
    UpdateLiveTone();
}

void OnToneSliderMoved(int side)
{
    const ui::Slider moved = side == 0 ? kLeftSlider : kRightSlider;
    const ui::TextField field = side == 0 ? kLeftHz : kRightHz;
    const int position = moved.Value();
    TonePicker& picker = g_TonePicker;
    // Must be worked out before ApplyToneWindowInput stores the new positions. A left slider going
    // from 300 to 320 gives 20, and with Slide together a right one at 500 goes to 520.
    const int delta = position - (side == 0 ? picker.left_position : picker.right_position);
    field.SetText(FormatTrimmedDecimal(SliderToFrequency(position)));
    // With a matched pair, a move on the left needs no work here, as ApplyToneWindowInput copies
    // the left field to the right.
    if (kSlideTogether.IsTicked() && delta != 0 && (side == 1 || !kMatchPair.IsTicked())) {
        // At either end of the scale the other slider stops while the dragged one goes on, so the
        // distance between them then shrinks.
        const int other = std::clamp((side == 0 ? picker.right_position : picker.left_position) + delta, 0,
                                     kToneSliderTop);
        (side == 0 ? kRightHz : kLeftHz).SetText(FormatTrimmedDecimal(SliderToFrequency(other)));
    }
    ApplyToneWindowInput();
}

void PickNote(int side)
{
    // The index counts entries in the order of NoteListEntries, and NoteListFrequency relies on
    // that same order. A negative index means that no note is chosen, and the field keeps its
    // text.
    const int k = (side == 0 ? kLeftNote : kRightNote).Selected();
    if (k < 0)
        return;
    (side == 0 ? kLeftHz : kRightHz).SetText(FormatTrimmedDecimal(NoteListFrequency(k)));
    ApplyToneWindowInput();
}

void PlayTonePicker()
{
    const double left = LeftFrequency();
    const double right = GetToneRightFrequency();
    const int64_t duration = DurationMs();
    if (IsProgramRunning()) {
        SetStatusText("Tone Picker: stop the program first (it may be using the sound)");
        return;
    }
    if (!InToneRange(left) || !InToneRange(right)) {
        SetStatusText("Tone Picker: frequency must be 0 to 22050 Hz, as PLAY TONE");
        return;
    }
    if (!g_SoundAvailable) {
        SetStatusText("Tone Picker: no sound device on this PC");
        return;
    }
    // Comes after the checks, so a refused Play leaves the present sound alone, and before the new
    // tones, because it clears the deadline, unticks Live and frees the channels.
    StopTonePreview();
    StartTone(0, left);
    StartTone(1, right);
    g_TonePicker.preview_playing = true;
    // At clock time 10000 a duration of 250 sets the end to 10250. A duration of 0 leaves
    // stop_time at 0, and the tone plays until Stop.
    if (duration > 0)
        g_TonePicker.stop_time = platform::ElapsedMilliseconds() + duration;
    SetStatusText(CurrentPlayToneText());
}

void CopyToneLine()
{
    const std::string text = CurrentPlayToneText();
    ui::SetClipboardText(text);
    SetStatusText("Copied " + text);
}

void InsertToneLine()
{
    if (IsEditorReadOnly()) {
        SetStatusText("The code can't be changed while the program runs");
        return;
    }
    const std::string text = CurrentPlayToneText();
    // Replaces the selection, or inserts at the caret when nothing is selected. The text goes in
    // as it is, without a line end added here.
    Sci(sci::SCI_REPLACESEL, 0, reinterpret_cast<intptr_t>(text.c_str()));
    SetStatusText("Inserted " + text);
}

void CreateWindow()
{
    // One list serves both combos. They start on A4 and the fields and sliders on 440 Hz, so the
    // gadgets agree from the start.
    const std::vector<std::string> notes = NoteListEntries();
    kWindow.Create(
        "Quillon - Tone Picker", {440, 318}, ui::WindowStyle::Tool,
        ui::Fixed({
            ui::Caption("Left").At(10, 14, 40, 18),
            kLeftSlider.Create(0, kToneSliderTop, FrequencyToSlider(440)).At(50, 10, 380, 26).OnChange([] {
                OnToneSliderMoved(0);
            }),
            ui::Caption("Hz").At(50, 48, 24, 18),
            kLeftHz.Create("440").At(76, 44, 90, 24).OnChange(ApplyToneWindowInput),
            ui::Caption("Note").At(186, 48, 36, 18),
            kLeftNote.Create(notes, kToneNoteA4).At(222, 44, 160, 24).OnChange([] { PickNote(0); }),
            ui::Caption("Right").At(10, 84, 40, 18),
            kRightSlider.Create(0, kToneSliderTop, FrequencyToSlider(440)).At(50, 80, 380, 26).OnChange([] {
                OnToneSliderMoved(1);
            }),
            ui::Caption("Hz").At(50, 118, 24, 18),
            kRightHz.Create("440").At(76, 114, 90, 24).OnChange(ApplyToneWindowInput),
            ui::Caption("Note").At(186, 118, 36, 18),
            kRightNote.Create(notes, kToneNoteA4).At(222, 114, 160, 24).OnChange([] { PickNote(1); }),
            kMatchPair.Create("Match pair")
                .At(10, 152, 150, 22)
                .Tip("Right is always the same as left")
                .OnChange(ApplyToneWindowInput),
            kSlideTogether.Create("Slide together")
                .At(170, 152, 160, 22)
                .Tip("Moving one slider moves the other the same amount")
                .OnChange(ApplyToneWindowInput),
            kLive.Create("Live")
                .At(340, 152, 90, 22)
                .Tip("Plays the tone without stopping and changes it as the sliders move (Stop or untick to end)")
                .OnChange(ApplyToneWindowInput),
            ui::Caption("Duration ms").At(10, 186, 90, 18),
            kDuration.Create("250", ui::FieldStyle::Digits)
                .At(100, 182, 90, 24)
                .Tip("Blank or 0: plays until Stop (PLAY STOP in a program)")
                .OnChange(ApplyToneWindowInput),
            kPlay.Create("Play").At(210, 181, 105, 26).OnClick(PlayTonePicker),
            kStop.Create("Stop").At(325, 181, 105, 26).OnClick(StopTonePreview),
            kNoteLine.Create().At(10, 216, 420, 18),
            kCodeLine.Create({}, ui::FieldStyle::ReadOnly).At(10, 240, 420, 24),
            kCopy.Create("Copy").At(10, 270, 205, 26).OnClick(CopyToneLine),
            kInsert.Create("Insert in the code").At(225, 270, 205, 26).OnClick(InsertToneLine),
            ui::Caption("A real Zedu needs OPTION AUDIO set before PLAY TONE.").At(10, 298, 420, 18),
        }));
}

void OpenTonePicker()
{
    StartHostSound();
    if (!kWindow.Exists())
        CreateWindow();
    // Checked again because creation may not have given a window.
    if (!kWindow.Exists())
        return;
    // Fills the note and code lines, which are created empty, and refreshes a window that was
    // already open.
    ApplyToneWindowInput();
    kWindow.Activate();
}

void EndTimedPreview()
{
    // The tone ends on the first tick at or after the deadline, so it may last slightly longer
    // than asked. The test for 0 keeps an untimed preview going.
    if (g_TonePicker.stop_time != 0 && platform::ElapsedMilliseconds() >= g_TonePicker.stop_time)
        StopTonePreview();
}

void BindSettings(ui::Settings& settings)
{
    settings.Group("Options").Bind("SoundMute", g_SoundMuted);
}

void Start()
{
    ui::OnCommand(ui::Command::TonePicker, OpenTonePicker);
    // Switches the variable that BindSettings ties to the settings, then passes the new state to
    // the host volumes and the linked board.
    ui::OnToggle(ui::Command::MuteSound, g_SoundMuted, [] {
        ApplySoundVolumes();
        BoardDeviceLink().FollowSoundMute();
    });
    ui::OnTick(ui::FastTick::TonePreview, EndTimedPreview);
}

// Hands the two functions above to the toolkit. Nothing else here calls them, so the menu command,
// the mute switch and the tick depend on this object.
const ui::Feature kFeature({.settings = BindSettings, .start = Start});

} // namespace
} // namespace host
