// Plain spherical astronomy on doubles: the calendar, sidereal time, the Sun, the Moon and the planets, precession,
// the horizon with refraction, and the axis moves of a German equatorial mount. Right ascension and sidereal time
// are in hours, every other angle in degrees; T counts Julian centuries from J2000.0 in universal time.
#pragma once

#include <cstdint>

#include "common/time/calendar.h"

namespace common {

struct Equatorial {
    double ra;  // hours, 0 up to 24
    double dec; // degrees
};

struct Horizontal {
    double altitude; // degrees, with refraction
    double azimuth;  // degrees from north through east, 0 up to 360
};

// Of a Gregorian date: 2451545 for 1 January 2000.
int64_t JulianDayNumber(int day, int month, int year);
double JulianCenturies(const CivilTime& time);

// The local mean sidereal time, 0 up to 24.
double SiderealHoursFromDate(const CivilTime& time, double longitude);

// The bodies by number; any other number is the Moon.
enum class Body { Moon = 0, Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune, Sun };

// The apparent place for an observer at that latitude and sidereal time, parallax included.
Equatorial BodyPosition(int body, double T, double latitude, double lst);

// J2000.0 coordinates (ra in hours) moved by the proper motions (seconds of arc a year) and precessed to T.
Equatorial PrecessEquatorial(Equatorial at_j2000, double pm_ra, double pm_dec, double T);

Horizontal EquatorialToHorizontal(Equatorial place, double latitude, double lst);

// An hour value brought into -12 to 12; exactly 12 and -12 stay.
double NormaliseHours(double hours);

struct SlewMoves {
    double ra_move;
    double dec_move;
    double flip_hours;
    double flip_degrees;
    double after_flip;
    double spare;
};

// The moves from one place to another at that sidereal time, with the meridian flip when the two lie on either side.
SlewMoves Slew(Equatorial from, Equatorial to, double lst);

} // namespace common
