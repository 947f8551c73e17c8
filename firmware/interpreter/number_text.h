// Numbers as text. These routines decide how every number that the firmware prints looks.
#pragma once

#include <cstdint>

namespace fw {

// Holds any result of the routines below; longer ones raise "String too long". Without a field width, 72 bytes hold
// any integer and 32 any float in a general form.
inline constexpr int kNumberTextSize = 256;

// In place of a count of decimals: ten or seven significant digits, with an exponent below 0.0001 and from 1000000.
inline constexpr int kGeneralForm = 999;
inline constexpr int kShortGeneralForm = 998;

// All three write a C string and return `buffer`. Only base 10 has a sign; other bases show the bit pattern.
char* IntToStr(char* buffer, int64_t value, int base = 10);

// Right-aligned in |width| characters; a negative width also shows "+".
char* IntToStrPad(char* buffer, int64_t value, char pad, int width, int base = 10);

// `width` and `pad` apply to the integer part. Negative `decimals` choose the exponential form.
char* FloatToStr(char* buffer, double value, int width = 0, int decimals = kGeneralForm, char pad = ' ');

} // namespace fw
