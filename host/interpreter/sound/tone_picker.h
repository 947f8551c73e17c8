// The arithmetic of the Tone Picker: note names, the logarithmic slider, the note list and the PLAY TONE text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr int kToneSliderTop = 1000;
inline constexpr int kToneNoteCount = 85; // C1 to C8
inline constexpr int kToneNoteA4 = 45;    // the list's entry of 440 Hz

// "A4 20 cents"; "silent" for 0 Hz or less.
std::string FormatNoteName(double frequency);

// 20 Hz is 0, 20,000 Hz is 1000, each decade a third of the way.
int FrequencyToSlider(double frequency);
double SliderToFrequency(int position);

// Entry k of the note lists, and its frequency rounded to two decimals.
double NoteListFrequency(int k);
std::vector<std::string> NoteListEntries();

// The number that a field's text starts with; 0 when it starts with none.
double FieldNumber(std::string_view text);

// "PLAY TONE 440, 440.5, 250"; without the duration when it is not above 0.
std::string BuildPlayToneText(double left, double right, int64_t duration);

} // namespace host
