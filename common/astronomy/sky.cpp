/*
 * Turns a civil time and an observer's place into positions on the sky and into mount moves.
 * JulianCenturies and SiderealHoursFromDate give the T and the sidereal time that the other
 * routines take. BodyPosition picks the series for the Sun, the planets or the Moon;
 * EquatorialToHorizontal and Slew then work on an Equatorial place, whatever its source. Nothing
 * is kept between calls. Hours and degrees are used at the interface and radians within the
 * trigonometry, so a change must watch where Rad, Deg and the factor 15 stand.
 */
#include "common/astronomy/sky.h"

#include <cmath>

namespace common {
namespace {

constexpr double kPi = 3.141592653589793;

constexpr double Rad(double degrees)
{
    return degrees * kPi / 180;
}

constexpr double Deg(double radians)
{
    return radians * 180 / kPi;
}

// fmod keeps the sign of x, so a negative remainder is lifted by one period: -30 with a period of
// 360 gives 330.
double PositiveMod(double x, double m)
{
    const double r = std::fmod(x, m);
    return r < 0 ? r + m : r;
}

// Adding 24 before the remainder brings the negative half of atan2's range into 0 up to 24: -π/2
// becomes -6 + 24 = 18. An angle below -2π would still come out negative.
double HoursOfAngle(double alpha)
{
    return std::fmod(alpha * 12 / kPi + 24, 24);
}

// In degrees, so callers add their nutation term in degrees before converting the sum.
double Obliquity(double T)
{
    return 23.439291 - 0.0130042 * T;
}

// From ecliptic longitude and latitude, in radians.
void EclipticToEquatorial(double lambda, double beta, double epsilon, double& alpha, double& delta)
{
    // Both arguments are the usual ones divided by cos(beta), which is positive between the
    // ecliptic poles, so atan2 still finds the right quadrant.
    alpha = std::atan2(std::sin(lambda) * std::cos(epsilon) - std::tan(beta) * std::sin(epsilon), std::cos(lambda));
    delta = std::asin(std::sin(beta) * std::cos(epsilon) + std::cos(beta) * std::sin(epsilon) * std::sin(lambda));
}

Equatorial Sun(double T)
{
    const double l0 = PositiveMod(280.46646 + 36000.76983 * T + 0.0003032 * T * T, 360);
    const double m = Rad(PositiveMod(357.52911 + 35999.05029 * T - 0.0001537 * T * T, 360));
    // The equation of the centre, in degrees: the difference between the true and the mean
    // longitude on an eccentric orbit.
    const double centre = (1.9146 - 0.004817 * T - 0.000014 * T * T) * std::sin(m) +
                          (0.019993 - 0.000101 * T) * std::sin(2 * m) + 0.00029 * std::sin(3 * m);
    const double node = 125.04 - 1934.136 * T;
    // The constant takes off the aberration, and the term in the Moon's node is the nutation in
    // longitude; the cosine term below is its counterpart in the obliquity.
    const double lambda = Rad(l0 + centre - 0.00569 - 0.00478 * std::sin(Rad(node)));
    const double epsilon = Rad(Obliquity(T) + 0.00256 * std::cos(Rad(node)));
    const double alpha = std::atan2(std::cos(epsilon) * std::sin(lambda), std::cos(lambda));
    return {HoursOfAngle(alpha), Deg(std::asin(std::sin(epsilon) * std::sin(lambda)))};
}

// Mean orbital elements. Each pair is the value at T = 0 and its change per century; angles are in
// degrees. The axis, in astronomical units, is held constant.
struct Elements {
    double longitude[2];
    double axis;
    double eccentricity[2];
    double inclination[2];
    double node[2];
    double perihelion[2];
};

// Mercury to Neptune, then the Earth.
constexpr Elements kPlanets[8] = {
    {{252.250906, 149472.6746358},
     0.38709893,
     {0.20563069, 0.00002527},
     {7.00487, -0.00000178},
     {48.33167, -0.12214},
     {77.45645, 0.1594}},
    {{181.979801, 58517.815676},
     0.72333199,
     {0.00677323, -0.00004938},
     {3.39471, -0.0000003},
     {76.68069, -0.27274},
     {131.53298, 0.00493}},
    {{355.433, 19139.8585209},
     1.52366231,
     {0.09341233, 0.00011902},
     {1.85061, -0.00000608},
     {49.57854, -0.29257},
     {336.04084, 0.44441}},
    {{34.351519, 3033.627259},
     5.20336301,
     {0.04839266, -0.0001288},
     {1.3053, -0.00000155},
     {100.55615, 0.19873},
     {14.75385, 0.21252}},
    {{50.077444, 1213.8664925},
     9.53707032,
     {0.0541506, -0.00034647},
     {2.48446, 0.00000437},
     {113.71504, -0.25638},
     {92.43194, 0.5418}},
    {{314.055005, 428.8199667},
     19.19126393,
     {0.04716771, -0.00001253},
     {0.76986, -0.00000219},
     {74.22988, 0.04204},
     {170.96424, 0.09266}},
    {{304.348665, 218.8756617},
     30.06896348,
     {0.00858587, 0.00000251},
     {1.76917, -0.00000093},
     {131.72169, -0.00606},
     {44.97135, -0.00711}},
    {{100.466457, 36000.76982779},
     1.000001018,
     {0.01670862, -0.000042037},
     {0.00005, 0},
     {-11.26064, -0.000013},
     {102.93735, 0.000046}},
};
// Planet looks up body - 1, so bodies 1 to 7 use indices 0 to 6 and the Earth's row must stay
// behind them.
constexpr int kEarth = 7;

struct Vector {
    double x, y, z;
};

// Solves the orbit for one moment and returns ecliptic coordinates in astronomical units, centred
// on the Sun. Planet subtracts two such vectors, so both must come from the same T.
Vector Heliocentric(const Elements& body, double T)
{
    auto at = [T](const double(&c)[2]) { return c[0] + c[1] * T; };
    const double e = at(body.eccentricity);
    const double perihelion = at(body.perihelion);
    const double m = Rad(PositiveMod(at(body.longitude) - perihelion, 360));
    // Newton's method on Kepler's equation, E - e sin E = m, starting from the mean anomaly. The
    // eccentricities in the table are about 0.2 at most, so the divisor stays well above 0 and a
    // fixed five steps are enough.
    double E = m;
    for (int step = 0; step < 5; ++step)
        E -= (E - e * std::sin(E) - m) / (1 - e * std::cos(E));
    // The half-angle form with atan2 gives the true anomaly in its proper quadrant, which an arc
    // cosine would lose.
    const double nu = 2 * std::atan2(std::sqrt(1 + e) * std::sin(E / 2), std::sqrt(1 - e) * std::cos(E / 2));
    const double r = body.axis * (1 - e * std::cos(E));
    const double i = Rad(at(body.inclination)), node = Rad(at(body.node));
    // The table holds the longitude of the perihelion, measured through the node, so the node is
    // taken off again to get the angle along the orbit from the node.
    const double u = Rad(perihelion) - node + nu;
    return {r * (std::cos(node) * std::cos(u) - std::sin(node) * std::sin(u) * std::cos(i)),
            r * (std::sin(node) * std::cos(u) + std::cos(node) * std::sin(u) * std::cos(i)),
            r * std::sin(u) * std::sin(i)};
}

// Takes the direction from the Earth to the planet, then shifts it for an observer on the surface.
// The body must be 1 to 7, which BodyPosition ensures.
Equatorial Planet(int body, double T, double latitude, double lst)
{
    const Vector planet = Heliocentric(kPlanets[body - 1], T);
    const Vector earth = Heliocentric(kPlanets[kEarth], T);
    const double X = planet.x - earth.x, Y = planet.y - earth.y, Z = planet.z - earth.z;
    double alpha, delta;
    EclipticToEquatorial(std::atan2(Y, X), std::atan2(Z, std::sqrt(X * X + Y * Y)), Rad(Obliquity(T)), alpha, delta);
    const double ra0 = HoursOfAngle(alpha), dec0 = Deg(delta);
    const double distance = std::sqrt(X * X + Y * Y + Z * Z);
    // The horizontal parallax: the Earth's radius in kilometres over the distance, converted from
    // astronomical units. At a distance of 1 it is about 0.0000426 radians, or 8.8 seconds of arc.
    const double p = std::asin(6378.137 / (distance * 149597870.7));
    const double phi = Rad(latitude);
    alpha = Rad(ra0 * 15);
    delta = Rad(dec0);
    const double H = Rad(lst * 15) - alpha;
    // An angle this small allows first-order corrections; the Moon, being far closer, needs the
    // full form.
    const double d_alpha = -p * std::cos(phi) * std::sin(H) / std::cos(delta);
    const double d_delta = -p * (std::sin(phi) * std::cos(delta) - std::cos(phi) * std::cos(H) * std::sin(delta));
    // The parallax can carry a right ascension near 0 or 24 across the boundary, hence the second
    // reduction.
    return {PositiveMod(Deg(alpha + d_alpha) / 15, 24), Deg(delta + d_delta)};
}

Equatorial Moon(double T, double latitude, double lst)
{
    const double T2 = T * T;
    const double mean_longitude = 218.3164477 + 481267.88123421 * T - 0.0015786 * T2;
    // The sign that fmod leaves does no harm here, since the results go only into sines and
    // cosines.
    auto reduced = [](double degrees) { return Rad(std::fmod(degrees, 360)); };
    const double L = reduced(mean_longitude);
    const double D = reduced(297.8501921 + 445267.1114034 * T - 0.0018819 * T2);
    const double M = reduced(357.5291092 + 35999.0502909 * T - 0.0001536 * T2);
    const double Mp = reduced(134.9633964 + 477198.8675055 * T + 0.0087414 * T2);
    const double F = reduced(93.272095 + 483202.0175233 * T - 0.0036539 * T2);
    const double node = reduced(125.04452 - 1934.136261 * T);
    // The largest periodic terms. The sums for longitude and latitude are in degrees, the one for
    // distance in kilometres.
    const double sum_l = 6.288774 * std::sin(Mp) + 1.274027 * std::sin(2 * D - Mp) + 0.658314 * std::sin(2 * D) +
                         0.213618 * std::sin(2 * Mp) - 0.185116 * std::sin(M) - 0.114332 * std::sin(2 * F);
    const double sum_b = 5.128122 * std::sin(F) + 0.280602 * std::sin(Mp + F) + 0.277693 * std::sin(Mp - F) +
                         0.173237 * std::sin(2 * D - F);
    const double sum_r = -20905.355 * std::cos(Mp) - 3699.111 * std::cos(2 * D - Mp) - 2955.968 * std::cos(2 * D) -
                         569.925 * std::cos(2 * Mp);
    const double distance = 385000.56 + sum_r;
    // Nutation, computed in seconds of arc and divided by 3600 to fit the degrees of the longitude
    // and the obliquity.
    const double d_psi = (-17.2 * std::sin(node) - 1.32 * std::sin(2 * L)) / 3600;
    const double d_epsilon = (9.2 * std::cos(node) + 0.57 * std::cos(2 * L)) / 3600;
    const double lambda = mean_longitude + sum_l + d_psi;
    double alpha, delta;
    EclipticToEquatorial(Rad(std::fmod(lambda, 360)), Rad(sum_b), Rad(Obliquity(T) + d_epsilon), alpha, delta);
    // The sine of the horizontal parallax, about 0.0166 at the mean distance, which is nearly a
    // whole degree.
    const double s = 6378.14 / distance;
    const double phi = Rad(latitude);
    const double H = Rad(lst * 15) - alpha;
    // Shared by both arc tangents below. The declination also needs d_alpha, so the right
    // ascension has to be corrected first.
    const double below = std::cos(delta) - std::cos(phi) * s * std::cos(H);
    const double d_alpha = std::atan2(-std::cos(phi) * s * std::sin(H), below);
    const double topocentric_dec = std::atan2((std::sin(delta) - std::sin(phi) * s) * std::cos(d_alpha), below);
    return {HoursOfAngle(alpha + d_alpha), Deg(topocentric_dec)};
}

} // namespace

int64_t JulianDayNumber(int day, int month, int year)
{
    // 1 for January and February, else 0. Those months count as the end of the year before, so
    // that the leap day falls last. For 1 January 2000, a = 1, y = 6799 and m = 10; the month term
    // is 306 and the sum 2451545.
    const int64_t a = (14 - month) / 12;
    const int64_t y = year + 4800 - a;
    const int64_t m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

double JulianCenturies(const CivilTime& t)
{
    // A Julian day begins at noon, hence the 12 hours taken off: noon on 1 January 2000 gives
    // exactly 0, the midnight before it -0.5 days.
    const double days = static_cast<double>(JulianDayNumber(t.day, t.month, static_cast<int>(t.year))) +
                        (t.hour - 12) / 24.0 + t.minute / 1440.0 + t.second / 86400.0 - 2451545;
    return days / 36525;
}

double SiderealHoursFromDate(const CivilTime& t, double longitude)
{
    // The days from J2000.0, with the time of day as a fraction; Tp below is the same span in
    // centuries.
    const double D = (t.second * 0.000277777778 + t.minute * 0.0166666667 + t.hour - 12) * 0.0416666667 +
                     static_cast<double>(JulianDayNumber(t.day, t.month, static_cast<int>(t.year))) - 2451545.0;
    const double Tp = D * 0.0000273791;
    double theta = 280.46061837 + 360.98564736629 * D + 0.000387933 * Tp * Tp - 2.58e-8 * Tp * Tp * Tp + longitude;
    // Takes off whole turns. trunc rounds towards zero, so a negative angle stays negative and
    // needs the turn added below.
    theta -= std::trunc(theta * 0.00277777778) * 360;
    if (theta < 0)
        theta += 360;
    return theta * 0.06666666667;
}

Equatorial BodyPosition(int body, double T, double latitude, double lst)
{
    if (body == static_cast<int>(Body::Sun))
        return Sun(T);
    if (body >= 1 && body <= 7)
        return Planet(body, T, latitude, lst);
    return Moon(T, latitude, lst);
}

Equatorial PrecessEquatorial(Equatorial at, double pm_ra, double pm_dec, double T)
{
    // The motions are yearly and T counts centuries. The motion in right ascension goes from
    // seconds of arc to degrees to hours: 54 a year over T = 1 is 1.5 degrees, or 0.1 hours.
    const double years = 100 * T;
    const double ra = at.ra + (pm_ra / 3600) * years / 15;
    const double dec = at.dec + (pm_dec / 3600) * years;
    const double T2 = T * T, T3 = T2 * T;
    const double zeta =
        Rad(((2306.2181 + 1.39656 * T - 0.000139 * T2) * T + (0.30188 - 0.000344 * T) * T2 + 0.017998 * T3) / 3600);
    const double z =
        Rad(((2306.2181 + 1.39656 * T - 0.000139 * T2) * T + (1.09468 + 0.000066 * T) * T2 + 0.018203 * T3) / 3600);
    const double theta =
        Rad(((2004.3109 - 0.85330 * T - 0.000217 * T2) * T - (0.42665 + 0.000217 * T) * T2 - 0.041833 * T3) / 3600);
    const double alpha = Rad(ra * 15), delta = Rad(dec);
    // A, B and C are the rectangular components of the rotated direction: A and B give the right
    // ascension, C the declination.
    const double A = std::cos(delta) * std::sin(alpha + zeta);
    const double B = std::cos(theta) * std::cos(delta) * std::cos(alpha + zeta) - std::sin(theta) * std::sin(delta);
    const double C = std::sin(theta) * std::cos(delta) * std::cos(alpha + zeta) + std::cos(theta) * std::sin(delta);
    double hours = Deg(std::atan2(A, B) + z) / 15;
    while (hours < 0)
        hours += 24;
    while (hours >= 24)
        hours -= 24;
    return {hours, Deg(std::asin(C))};
}

Horizontal EquatorialToHorizontal(Equatorial place, double latitude, double lst)
{
    const double phi = Rad(latitude), delta = Rad(place.dec), H = Rad((lst - place.ra) * 15);
    double altitude = Deg(std::asin(std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(H)));
    // atan2 measures from the south here; adding π makes it count from the north. A star due south
    // has hour angle 0 and comes out at 180.
    double azimuth = Deg(std::atan2(std::sin(H), std::cos(H) * std::sin(phi) - std::tan(delta) * std::cos(phi)) + kPi);
    // Refraction is added only from just below the horizon upwards, which also keeps the inner
    // divisor above 4. At altitude 0 it comes to about 28.6 minutes of arc, or 0.48 degrees.
    if (altitude > -1) {
        const double arcminutes = 1.02 / std::tan(Rad(altitude + 10.3 / (altitude + 5.11))) * 0.986;
        altitude += arcminutes / 60;
    }
    while (azimuth >= 360)
        azimuth -= 360;
    while (azimuth < 0)
        azimuth += 360;
    return {altitude, azimuth};
}

// Finds the short way round: 23 - 1 = 22 hours becomes -2. Each pass takes one day off, so
// differences of reduced hours need at most one.
double NormaliseHours(double hours)
{
    while (hours > 12)
        hours -= 24;
    while (hours < -12)
        hours += 24;
    return hours;
}

SlewMoves Slew(Equatorial from, Equatorial to, double lst)
{
    const double h1 = NormaliseHours(lst - from.ra), h2 = NormaliseHours(lst - to.ra);
    const double dec_move = to.dec - from.dec;
    // A negative hour angle lies before the meridian; exactly 0 counts as past it. On the same
    // side no flip is needed.
    if ((h1 < 0) == (h2 < 0))
        return {NormaliseHours(to.ra - from.ra), dec_move, 0, 0, 0, 0};
    // Moves to the meridian, flips, then goes on to the target. With lst 10, from 12 and to 9, h1
    // is -2 and h2 is 1: the moves are -2, a flip of 12 hours and 180 degrees, then -1.
    return {h1, dec_move, h1 < 0 ? 12.0 : -12.0, h1 < 0 ? 180.0 : -180.0, NormaliseHours(to.ra - lst), 0};
}

} // namespace common
