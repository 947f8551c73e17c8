/*
 * Converts between frequencies, MIDI note numbers, slider positions and text, without keeping any
 * state. Notes are numbered so that 69 is A4 at 440 Hz and twelve steps double the frequency. The
 * slider is logarithmic, so equal distances on it are equal ratios of frequency.
 */
#include "host/interpreter/sound/tone_picker.h"

#include "host/interpreter/sound/sound_state.h"

#include <charconv>
#include <cmath>

namespace host {
namespace {

constexpr const char* kNoteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr double kLowestSliderHz = 20;
constexpr double kHighestSliderHz = 20000;

int64_t RoundHalfAway(double x)
{
    return static_cast<int64_t>(std::round(x));
}

// Whole division and remainder toward minus infinity, so that notes below C-1 still get a name and an octave.
int64_t FloorDiv(int64_t a, int64_t b)
{
    // C++ division rounds toward zero, so -1 / 12 is 0; the correction makes it -1 when there is a
    // remainder and the signs differ.
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

std::string NoteText(int64_t note)
{
    // Note 69 gives 5 with remainder 9, which is "A4"; note -1 gives -1 with remainder 11, "B-2".
    const int64_t octave = FloorDiv(note, 12);
    return std::string(kNoteNames[note - octave * 12]) + std::to_string(octave - 1);
}

} // namespace

std::string FormatNoteName(double frequency)
{
    // Written as a negation so that NaN is silent too.
    if (!(frequency > 0))
        return "silent";
    const double n = 12 * std::log(frequency / 440) / std::log(2.0) + 69;
    const int64_t note = RoundHalfAway(n);
    // The distance to the nearest note, from -50 to 50: 450 Hz is n = 69.39, so "A4 39 cents".
    const int64_t cents = RoundHalfAway((n - static_cast<double>(note)) * 100);
    return NoteText(note) + " " + std::to_string(cents) + " cents";
}

int FrequencyToSlider(double frequency)
{
    // Clamping would let NaN through to the integer cast, so it is replaced by the lowest
    // frequency first.
    const double f = std::clamp(std::isnan(frequency) ? kLowestSliderHz : frequency, kLowestSliderHz, kHighestSliderHz);
    // 200 Hz is a third of the way: log(10) * 1000 / log(1000) = 333.
    return static_cast<int>(RoundHalfAway(std::log(f / kLowestSliderHz) * kToneSliderTop / std::log(1000.0)));
}

double SliderToFrequency(int position)
{
    // Whole hertz, so low neighbours can share a frequency: positions 0 and 1 both give 20.
    return static_cast<double>(RoundHalfAway(kLowestSliderHz * std::pow(1000.0, position / double(kToneSliderTop))));
}

double NoteListFrequency(int k)
{
    return static_cast<double>(RoundHalfAway(440 * std::pow(2.0, (k - kToneNoteA4) / 12.0) * 100)) / 100;
}

std::vector<std::string> NoteListEntries()
{
    std::vector<std::string> entries;
    // Entry 0 is note 24, C1, so entry 45 is note 69, the A4 that NoteListFrequency counts from.
    for (int k = 0; k < kToneNoteCount; ++k)
        entries.push_back(NoteText(24 + k) + "   " + FormatTrimmedDecimal(NoteListFrequency(k)) + " Hz");
    return entries;
}

double FieldNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    bool negative = false;
    // The sign is taken off by hand because from_chars does not accept a plus.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Keeps out a second sign and the words "inf" and "nan", which from_chars would otherwise
    // read.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
        return 0;
    double value = 0;
    // Stops at the first character that does not fit, so "12.5 Hz" gives 12.5. A lone point or a
    // number out of range is an error and gives 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return 0;
    return negative ? -value : value;
}

std::string BuildPlayToneText(double left, double right, int64_t duration)
{
    std::string text = "PLAY TONE " + FormatTrimmedDecimal(left) + ", " + FormatTrimmedDecimal(right);
    if (duration > 0)
        text += ", " + std::to_string(duration);
    return text;
}

} // namespace host
