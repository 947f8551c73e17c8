// The work behind the string functions, also offered to CSUBs. Strings are those of basic_string.h; each routine with a
// destination, which must hold 256 bytes, returns it.
#pragma once

#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"

#include <cstdint>
#include <string_view>

namespace fw {

uint8_t* StrLeft(uint8_t* destination, const uint8_t* source, int count);
uint8_t* StrRight(uint8_t* destination, const uint8_t* source, int count);
uint8_t* StrMid(uint8_t* destination, const uint8_t* source, int start, int count); // `start` counts from 1
uint8_t* StrCase(uint8_t* destination, const uint8_t* source, bool upper);
uint8_t* StrChar(uint8_t* destination, int character);
uint8_t* StrFill(uint8_t* destination, int character, int count);
uint8_t* StrFormat(uint8_t* destination, Value number, int width, int decimals, char pad); // STR$

// The position of the pattern, counted from 1, searching from this offset; 0 when it is absent or empty.
int StrInstr(const uint8_t* string, const uint8_t* pattern, int offset);

// VAL: an integer or a float; the integer 0 for text that is no number.
Value StrVal(std::string_view text);

// For INPUT and the like: the decimal number at the start of the text, whatever the locale; 0 when there is none.
double LeadingFloat(std::string_view text);
int64_t LeadingInteger(std::string_view text); // saturates

// The pattern argument of a regular-expression search, evaluated with OPTION ESCAPE off, so that its backslashes reach
// the matcher. A copy in temporary memory.
std::string_view PatternArgument(Text text, const char* not_string = "Expected a string");

} // namespace fw
