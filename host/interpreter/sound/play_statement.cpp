// PLAY: the common entry and the synthesised forms (TONE, SOUND, LOAD SOUND, SAMPLE, RELEASE, VOLUME, STOP, PAUSE,
// RESUME).
#include "host/devices/models/board_options.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/variables/arrays.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/sound/play_forms.h"
#include "host/interpreter/sound/sound_service.h"
#include "host/interpreter/sound/sound_state.h"
#include "platform/clock.h"

#include <cmath>

namespace host {
namespace {

// Shown by StmtPlay when neither its own chain of forms nor RunPlaySourceForm knows the keyword.
constexpr std::string_view kPlayUsage =
    "Use PLAY TONE | SOUND | SAMPLE | RELEASE | STOP | PAUSE | RESUME | VOLUME | WAV | FLAC | MP3 | MIDIFILE | "
    "MODFILE | MODSAMPLE | NEXT | PREVIOUS | TTS | MIDI | NOTE | HALT | CONTINUE | LOAD SOUND";
constexpr std::string_view kSampleUsage = "Use PLAY SAMPLE left%(), right%(), freq, attack, decay, sustain, release "
                                          "[, freqR, attackR, decayR, sustainR, releaseR] [, interrupt]";
constexpr int kWaveTableSize = 4096;
// CopySampleArray ignores elements past this many, so arrays of 5000 and 6000 elements both count
// as 4096 and pass the equal-size test in PlaySample.
constexpr int kMostSamples = 4096;

// Returns a reference, so assigning to PlayState() changes the shared state that ServiceSound
// reads and sets back to OFF when a sound ends.
std::string& PlayState()
{
    return g_SoundChannels.play_state;
}

// The whole statement is read and checked before any sound changes, so a bad one leaves what is
// playing alone. A duration that is left out, zero or negative gives a tone with no end time.
void PlayTone()
{
    const double left = EvalNumber();
    if (!ExpectCommaOrError("Use PLAY TONE left, right [, duration [, interrupt]]"))
        return;
    const double right = EvalNumber();
    int64_t duration = 0;
    std::string routine;
    if (AcceptText(",")) {
        // The duration may be empty, as in PLAY TONE 440,440,,Done; it then stays 0 and the name
        // is still read.
        if (PeekChar() != u',')
            duration = EvalRoundedNumber();
        if (AcceptText(","))
            routine = ScanPlayInterruptName();
    }
    // The limits are written as conditions that must hold, so a NaN fails them too.
    if (!ExpectStatementEnd() ||
        !Require(left >= 0 && left <= 22050 && right >= 0 && right <= 22050,
                 "PLAY TONE: frequency must be 0 to 22050 Hz"))
        return;
    // Tones that already sound are not stopped here, so a new PLAY TONE changes them without a
    // full stop in between.
    if (PlayState() != "TONE" && PlayState() != "OFF")
        StopAllSound();
    g_SoundPaused = false;
    StartTone(0, left);
    StartTone(1, right);
    PlayState() = "TONE";
    if (duration > 0) {
        // An absolute time in milliseconds that ServiceSound compares with the clock: a duration
        // of 200 at 5000 ms ends at 5200. Zero stands for no end.
        g_ToneEndTime = platform::ElapsedMilliseconds() + duration;
        g_PlayInterrupts.tone = routine;
    } else {
        g_ToneEndTime = 0;
        g_PlayInterrupts.tone.clear();
    }
    // Drops any time put aside by PLAY PAUSE. A later resume would otherwise turn it into a new
    // end time and cut this tone short.
    g_SoundChannels.tone_time_left = 0;
    SetStatusText("PLAY TONE " + PlayNumberText(left) + " Hz, " + PlayNumberText(right) + " Hz");
}

// Each of the four channels has two neighbouring slots in g_SoundChannels: the even one for left
// or both sides, the odd one for right. L and R on one channel can therefore sound at the same
// time with different waves.
void PlaySoundForm()
{
    constexpr std::string_view kUsage = "Use PLAY SOUND channel, L|R|B, S|Q|T|W|P|N|U|O [, frequency [, volume]]";
    const int64_t channel = EvalRoundedNumber();
    if (!ExpectCommaOrError(kUsage))
        return;
    std::string position = ScanName();
    if (!ExpectCommaOrError(kUsage))
        return;
    const std::string type = ScanName();
    // Stays 0 when left out, which passes the range check below only for types O and N.
    double frequency = 0;
    int64_t volume = 25;
    if (AcceptText(",")) {
        frequency = EvalNumber();
        if (AcceptText(","))
            volume = EvalRoundedNumber();
    }
    // Position M is accepted as well as B and takes the same path below. Type U is refused until
    // PLAY LOAD SOUND has raised the generation above 0.
    if (!ExpectStatementEnd() || !Require(channel >= 1 && channel <= 4, "PLAY SOUND: channel must be 1 to 4") ||
        !Require(position == "L" || position == "R" || position == "B" || position == "M",
                 "PLAY SOUND: position must be L, R or B") ||
        !Require(type.size() == 1 && std::string_view("SQTWPNUO").find(type[0]) != std::string_view::npos,
                 "PLAY SOUND: type must be S (sine), Q (square), T (triangle), W (sawtooth), P (periodic noise), N "
                 "(noise), U (PLAY LOAD SOUND) or O (off)") ||
        !Require(type == "O" || type == "N" || (frequency >= 1 && frequency <= 20000),
                 "PLAY SOUND: frequency must be 1 to 20000 Hz") ||
        !Require(volume >= 0 && volume <= 25, "PLAY SOUND: volume must be 0 to 25") ||
        !Require(type != "U" || g_WaveTableGeneration != 0, "PLAY SOUND: type U needs PLAY LOAD SOUND first"))
        return;
    // A module is left playing, so these channels can sound over it. The state then remains
    // MODFILE for as long as the module has it.
    if (PlayState() != "SOUND" && PlayState() != "OFF" && PlayState() != "MODFILE")
        StopAllSound();
    g_SoundPaused = false;
    // Channel 1 gets slots 0 and 1, channel 4 gets slots 6 and 7.
    const int base = static_cast<int>(channel - 1) * 2;
    SoundChannels& channels = g_SoundChannels;
    if (type != "O") {
        int slot = base;
        // 0 is left, 1 is right and 2 is both.
        int side = 2;
        if (position == "L") {
            side = 0;
        } else if (position == "R") {
            slot = base + 1;
            side = 1;
        } else {
            // The even slot is about to play on both sides, so an earlier right-hand sound of this
            // channel must go or it would mix with the new one.
            FreeChannelSound(base + 1);
        }
        channels.level[slot] = static_cast<int>(volume);
        channels.side[slot] = side;
        channels.gain[slot] = 1.0;
        PlayChannelSound(slot, BuildToneWav(slot, type[0], frequency, side, 0.3));
        if (PlayState() != "MODFILE")
            PlayState() = "SOUND";
    } else {
        if (position != "R")
            FreeChannelSound(base);
        if (position != "L")
            FreeChannelSound(base + 1);
        // The state goes to OFF only when the last of the eight slots is empty: switching off
        // channel 2 while channel 1 sounds keeps SOUND. A MODFILE state is left as it is.
        const bool any = std::any_of(channels.sound.begin(), channels.sound.begin() + 8,
                                     [](SoundHandle sound) { return sound != 0; });
        if (!any && PlayState() == "SOUND")
            PlayState() = "OFF";
    }
    SetStatusText("PLAY SOUND " + std::to_string(channel) + ", " + position + ", " + type + ", " +
                  PlayNumberText(frequency) + " Hz");
}

// An element as the exact integer it holds; one beyond the array reads as 0.
int64_t ExactElement(const ArrayRef& array, int64_t k)
{
    if (k >= array.Count())
        return 0;
    // A floating-point element is cut toward zero, so 7.9 gives 7.
    return array.IsInteger() ? array.IntegerAt(k) : static_cast<int64_t>(std::trunc(array.NumberAt(k)));
}

// StmtPlay has already read LOAD, so SOUND must come next. The table filled here is the one type U
// of PLAY SOUND depends on, and each value is cut to its low 12 bits.
void PlayLoadSound()
{
    if (!ExpectKeyword("SOUND", "Use PLAY LOAD SOUND array%()"))
        return;
    const ArrayRef array = ScanArrayArgument();
    if (!array || !ExpectStatementEnd())
        return;
    // The array's size says which form it is: one value an element, or four 12-bit values packed in each.
    if (array.Count() >= kWaveTableSize) {
        for (int i = 0; i < kWaveTableSize; ++i)
            g_WaveTable[i] = static_cast<int>(ExactElement(array, i) & 0xFFF);
    } else {
        // The four values sit 16 bits apart, lowest first: 0x0004000300020001 fills four entries
        // with 1, 2, 3 and 4. So 1024 elements fill the table, and a shorter array leaves zeros at
        // its end.
        for (int i = 0; i < kWaveTableSize / 4; ++i) {
            const int64_t packed = ExactElement(array, i);
            for (int k = 0; k < 4; ++k)
                g_WaveTable[i * 4 + k] = static_cast<int>((packed >> (16 * k)) & 0xFFF);
        }
    }
    // Raised after the table is filled; PLAY SOUND takes 0 to mean that nothing has been loaded.
    ++g_WaveTableGeneration;
}

} // namespace

// Fills the samples of voice `row`, 0 for left and 1 for right, and returns how many were taken. A
// return of 0 means the error has already been raised, so the caller just leaves.
int64_t CopySampleArray(int row, const ArrayRef& array)
{
    const int64_t count = array.Count();
    if (!Require(count >= 2, "PLAY SAMPLE: the arrays need 2 or more elements"))
        return 0;
    const int64_t used = std::min<int64_t>(count, kMostSamples);
    std::vector<double>& samples = g_SampleVoices[row].samples;
    samples.assign(static_cast<size_t>(used), 0.0);
    for (int64_t i = 0; i < used; ++i)
        samples[static_cast<size_t>(i)] = array.NumberAt(i);
    return used;
}

namespace {

// Starts one voice for each side from the two arrays and returns at once. The envelope is then
// carried on by ServiceSampleEnvelope, which keeps changing the channel gains until both voices
// finish.
void PlaySample()
{
    const ArrayRef left = ScanArrayArgument();
    if (!left || !ExpectCommaOrError("Use PLAY SAMPLE left%(), right%(), freq, attack, decay, sustain, release [, "
                                     "interrupt]"))
        return;
    const ArrayRef right = ScanArrayArgument();
    if (!right)
        return;
    std::vector<double> numbers;
    std::string routine;
    while (!ErrorPending() && AcceptText(",")) {
        // A name here can be the interrupt routine or the start of an expression, such as a
        // variable. It is the routine if a SUB or label has that name; otherwise the position goes
        // back and EvalNumber reads the same text again.
        const size_t at = g_StatementText.position;
        const std::string name = ScanName();
        if (!name.empty() && IsSubOrLabel(name)) {
            routine = name;
            break;
        }
        g_StatementText.position = at;
        if (!Require(numbers.size() < 10, "PLAY SAMPLE: too many numbers"))
            return;
        numbers.push_back(EvalNumber());
    }
    if (!ExpectStatementEnd() || !Require(numbers.size() == 5 || numbers.size() == 10, kSampleUsage))
        return;
    if (numbers.size() == 5)
        numbers.insert(numbers.end(), numbers.begin(), numbers.end());
    // Each side has five numbers in a row: frequency, attack, decay, sustain and release. The
    // right side starts at index 5, so n[3] is the sustain of whichever side v selects.
    for (int v = 0; v < 2; ++v) {
        const double* n = numbers.data() + v * 5;
        const auto in_ms = [](double x) { return x >= 0 && x <= 30000; };
        if (!Require(n[0] >= 10 && n[0] <= 48000, "PLAY SAMPLE: frequency must be 10 to 48000 Hz") ||
            !Require(in_ms(n[1]) && in_ms(n[2]) && in_ms(n[4]),
                     "PLAY SAMPLE: attack, decay and release must be 0 to 30000 ms") ||
            !Require(n[3] >= 0 && n[3] <= 100, "PLAY SAMPLE: sustain must be 0 to 100 %"))
            return;
    }
    // TONE and SOUND stop other sound to make room, but this form refuses and lets only a running
    // sample be replaced.
    if (!Require(PlayState() == "OFF" || PlayState() == "SAMPLE", "Sound output in use (PLAY STOP first)"))
        return;
    const int64_t left_count = CopySampleArray(0, left);
    if (left_count == 0)
        return;
    const int64_t right_count = CopySampleArray(1, right);
    if (right_count == 0 || !Require(left_count == right_count, "PLAY SAMPLE: the two arrays must be the same size"))
        return;
    ++g_SampleGeneration;
    g_SoundPaused = false;
    // One clock reading serves both voices, so their envelopes run in step.
    const int64_t now = platform::ElapsedMilliseconds();
    for (int v = 0; v < 2; ++v) {
        const double* n = numbers.data() + v * 5;
        SampleVoice& voice = g_SampleVoices[v];
        voice.attack = static_cast<int64_t>(std::nearbyint(n[1]));
        voice.decay = static_cast<int64_t>(std::nearbyint(n[2]));
        voice.release = static_cast<int64_t>(std::nearbyint(n[4]));
        // From per cent to the 0 to 1 scale of the channel gain: 40 becomes 0.4.
        voice.sustain = n[3] / 100;
        voice.start_time = now;
        // Zero means not released, which keeps SampleEnvelopeLevel on attack, decay and sustain
        // until PLAY RELEASE sets a time.
        voice.release_start = 0;
        voice.release_level = 0;
        voice.finished = false;
        const int channel = kLeftToneChannel + v;
        // With an attack the note starts silent and climbs; without one it starts at full level.
        // ServiceSampleEnvelope replaces this value at its next step.
        g_SoundChannels.gain[channel] = voice.attack != 0 ? 0.0 : 1.0;
        FreeChannelSound(channel);
        g_SoundChannels.side[channel] = v;
        PlayChannelSound(channel, BuildToneWav(channel, 'A', n[0], v, 0.8));
    }
    PlayState() = "SAMPLE";
    g_PlayInterrupts.sample = routine;
    SetStatusText("PLAY SAMPLE " + PlayNumberText(numbers[0]) + " Hz");
}

void PlayRelease()
{
    if (!ExpectStatementEnd() || !Require(PlayState() == "SAMPLE", "PLAY RELEASE: no PLAY SAMPLE note is playing"))
        return;
    const int64_t now = platform::ElapsedMilliseconds();
    for (int v = 0; v < 2; ++v) {
        SampleVoice& voice = g_SampleVoices[v];
        // A second PLAY RELEASE must not start the fade again, and a finished voice has nothing
        // left to fade.
        if (voice.finished || voice.release_start != 0)
            continue;
        // The fade starts from the gain of this moment, not from the sustain level: a note
        // released during its attack at 0.4 fades from 0.4 without a jump.
        voice.release_level = g_SoundChannels.gain[kLeftToneChannel + v];
        voice.release_start = now;
    }
}

void PlayVolume()
{
    const double left = EvalNumber();
    if (!ExpectCommaOrError("Use PLAY VOLUME left, right (0 to 100)"))
        return;
    const double right = EvalNumber();
    if (!ExpectStatementEnd() ||
        !Require(left >= 0 && left <= 100 && right >= 0 && right <= 100, "PLAY VOLUME: 0 to 100"))
        return;
    g_SoundChannels.left_volume = static_cast<int>(std::nearbyint(left));
    g_SoundChannels.right_volume = static_cast<int>(std::nearbyint(right));
    ApplySoundVolumes();
}

void PlayPauseOrResume(const std::string& form)
{
    if (!ExpectStatementEnd() || !Require(PlayState() != "OFF", "PLAY " + form + ": nothing is playing"))
        return;
    PauseResumeSound(form == "PAUSE");
}

} // namespace

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. The clamp keeps the cast within
// int64_t, which ends near 9.22e18, and NaN or an infinity becomes 0.
int64_t EvalRoundedNumber()
{
    const double x = EvalNumber();
    return std::isfinite(x) ? static_cast<int64_t>(std::round(std::clamp(x, -9e18, 9e18))) : 0;
}

std::string PlayNumberText(double x)
{
    return FormatTrimmedDecimal(x, 10);
}

// An unknown routine is reported here, while PLAY is being read, and not later when the sound
// ends. The empty result goes with an error already set.
std::string ScanPlayInterruptName()
{
    const std::string name = ScanName();
    if (!name.empty() && IsSubOrLabel(name))
        return name;
    SetInterpreterError("PLAY: interrupt routine " + name + " not found");
    return {};
}

void StmtPlay()
{
    if (!Require(!g_BoardOptions.audio.empty(), "Audio not enabled"))
        return;
    // Comes before the form is read, so the form handlers can count on it having run.
    StartHostSound();
    const std::string form = ScanName();
    if (form == "TONE")
        PlayTone();
    else if (form == "SOUND")
        PlaySoundForm();
    else if (form == "SAMPLE")
        PlaySample();
    else if (form == "RELEASE")
        PlayRelease();
    else if (form == "STOP") {
        // Text after STOP is an error, and the sound then plays on.
        if (ExpectStatementEnd())
            StopAllSound();
    } else if (form == "PAUSE" || form == "RESUME")
        PlayPauseOrResume(form);
    else if (form == "VOLUME")
        PlayVolume();
    else if (form == "LOAD")
        PlayLoadSound();
    else if (!RunPlaySourceForm(form))
        SetInterpreterError(kPlayUsage);
}

} // namespace host
