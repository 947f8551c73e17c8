// The latitude and longitude fields of the sentences that a GPS receiver sends.
#pragma once

#include <string>

namespace common {

// Degrees and decimal minutes, a comma and the hemisphere: 51.4779 with 2 digits, 'N' and 'S' gives "5128.6740,N".
std::string FormatNmeaCoordinate(double angle, int degree_digits, char positive_letter, char negative_letter);

} // namespace common
