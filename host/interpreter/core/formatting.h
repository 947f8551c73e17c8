// Numbers as text and text as numbers, by the host interpreter's rules and never by the locale's.
#pragma once

#include "host/interpreter/core/value.h"

#include <optional>

namespace host {

// At most ten decimals and never an exponent: "3", "0.3333333333", "100000000000000000000".
std::string FormatNumber(double x);

// FormatNumber with a space where a minus sign would stand.
std::string FormatPrintNumber(double x);

// A number as STR$ and as PRINT show it; an exact integer keeps all its digits.
std::string FormatValueNumber(const InterpValue& value);
std::string PrintTextOfValue(const InterpValue& value);

// Correctly rounded to that many decimals, of which there are at most 512.
std::string FormatFixed(double x, int64_t decimals);

// STR$(x, width [, decimals [, pad]]). A negative width asks for a plus sign, negative decimals for an exponent.
std::u16string FormatStrNumber(double x, int64_t width, std::optional<int64_t> decimals, char16_t pad = u' ');

// FORMAT$: the format's first conversion, in the manner of C's, stands for x.
std::u16string FormatWithFormat(double x, std::u16string_view format);

// Base 2 to 36, padded with zeros. A negative value is its bit pattern in bases 2, 8 and 16, and has a sign in others.
std::string FormatIntegerInBase(int64_t value, int base, int64_t width = 0);

// The low `count` bits in the opposite order.
int64_t ReverseBits(int64_t value, int count);

// The decimal number that the text starts with, after any spaces; 0 when there is none.
double ParseDecimalNumber(std::u16string_view text);

// The base that the letter after "&" stands for, or 0.
int BaseOfPrefixLetter(char16_t letter);

// Reads digits of a base up to 16 from `position` on, keeping the low 64 bits.
int64_t ParseDigitsInBase(std::u16string_view text, size_t& position, int base);

} // namespace host
