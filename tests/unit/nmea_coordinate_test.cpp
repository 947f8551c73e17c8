/*
 * Checks the degrees-and-minutes text of coordinates, with its padding, rounding and hemisphere
 * letter.
 */
#include <gtest/gtest.h>

#include "common/text/nmea_coordinate.h"

namespace common {
namespace {

TEST(NmeaCoordinate, WritesDegreesAndMinutesWithTheHemisphere)
{
    struct Case {
        double angle;
        int digits;
        char positive, negative;
        const char* text;
    };
    // 10.9999999 degrees has 59.999994 minutes, which round to 60 and must carry into 11 degrees.
    // Zero takes the positive letter.
    const Case cases[] = {
        {51.4779, 2, 'N', 'S', "5128.6740,N"},   {-0.0015, 3, 'E', 'W', "00000.0900,W"},
        {10.9999999, 2, 'N', 'S', "1100.0000,N"}, {0, 2, 'N', 'S', "0000.0000,N"},
        {-179.5, 3, 'E', 'W', "17930.0000,W"},    {-90, 2, 'N', 'S', "9000.0000,S"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNmeaCoordinate(c.angle, c.digits, c.positive, c.negative), c.text) << c.angle;
}

} // namespace
} // namespace common
