// FORMAT$(number [, template$]): one number through a template with a single conversion, as printf would write it.
#pragma once

namespace fw {

// The number text of the "e" conversion into `buffer` (kNumberTextSize bytes): the mantissa with `decimals` places,
// "e" and a signed exponent of at least two digits; with `strip`, the mantissa loses its trailing zeros.
char* format_exp(char* buffer, double x, int decimals, bool strip);

// The power of ten of the leading digit of x, which must be above 0.
int format_decexp(double x);

// Removes trailing zeros behind a full stop, and then the full stop if nothing follows it.
void format_striptz(char* text);

} // namespace fw
