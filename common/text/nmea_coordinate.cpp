/*
 * Splits an angle's magnitude into whole degrees and decimal minutes and shows its sign as a
 * letter.
 */
#include "common/text/nmea_coordinate.h"

#include <cmath>
#include <cstdio>

namespace common {

std::string FormatNmeaCoordinate(double angle, int degree_digits, char positive_letter, char negative_letter)
{
    const double a = std::fabs(angle);
    double degrees = std::trunc(a);
    double minutes = (a - degrees) * 60;
    // Minutes that would print as 60.0000 belong to the next degree.
    if (minutes >= 59.99995) {
        degrees += 1;
        minutes = 0;
    }
    char text[48];
    // Width 7 with four decimals pads minutes to two whole digits: 0.5 with 3 degree digits prints
    // 00030.0000.
    std::snprintf(text, sizeof text, "%0*.0f%07.4f,%c", degree_digits, degrees, minutes,
                  angle < 0 ? negative_letter : positive_letter);
    return text;
}

} // namespace common
