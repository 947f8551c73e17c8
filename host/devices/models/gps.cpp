/*
 * Moves a simulated receiver by dead reckoning and writes its state as NMEA text. All of it works
 * on g_GpsState: AdvanceGpsPositionTo turns elapsed time, speed and track into a new position, and
 * BuildNmeaSentences formats whatever position is there without advancing it. A caller that wants
 * a current position must therefore advance first.
 */
#include "host/devices/models/gps.h"

#include "common/text/nmea_coordinate.h"
#include "common/time/calendar.h"
#include "host/devices/models/program_scan.h"
#include "platform/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace host {
namespace {

constexpr double kMetresPerSecondPerKnot = 0.514444;
constexpr double kMetresPerDegree = 111320;
// At 89.9 degrees the cosine is still about 0.0017, so the longitude step has a divisor above 0.
constexpr double kHighestLatitude = 89.9;

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

std::string Format(const char* format, auto... values)
{
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// Into -180 to 180 however far it has gone.
double FoldLongitude(double longitude)
{
    if (!std::isfinite(longitude))
        return 0;
    // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 550
    // becomes 190 and then -170.
    longitude = std::fmod(longitude, 360);
    if (longitude > 180)
        longitude -= 360;
    else if (longitude < -180)
        longitude += 360;
    return longitude;
}

double Finite(double value)
{
    return std::isfinite(value) ? value : 0;
}

} // namespace

void SetGpsPosition(double latitude, double longitude)
{
    g_GpsState.latitude = std::clamp(Finite(latitude), -90.0, 90.0);
    g_GpsState.longitude = FoldLongitude(longitude);
}

double NormaliseTrack(double track)
{
    // fmod gives a negative track a negative remainder, which one added turn brings into range.
    // NaN and infinity count as 0.
    track = std::fmod(Finite(track), 360);
    return track < 0 ? track + 360 : track;
}

void AdvanceGpsPosition()
{
    AdvanceGpsPositionTo(platform::ElapsedMilliseconds());
}

void AdvanceGpsPositionTo(int64_t now_ms)
{
    GpsState& gps = g_GpsState;
    // The first call takes its own time as the start, so no distance is covered in it.
    if (gps.last_advance_ms == 0)
        gps.last_advance_ms = now_ms;
    const double seconds = double(now_ms - gps.last_advance_ms) / 1000;
    // The time is stored even when the receiver stands still. Otherwise the whole pause would be
    // travelled in one leap once moving is set.
    gps.last_advance_ms = now_ms;
    if (!gps.moving || gps.speed <= 0 || seconds <= 0)
        return;
    // At 10 knots for 60 seconds this is about 308.7 metres, which due north is about 0.00277
    // degrees of latitude.
    const double metres = gps.speed * kMetresPerSecondPerKnot * seconds;
    // The latitude is clamped before the longitude's step, whose cosine would be 0 at a pole.
    gps.latitude += metres * std::cos(Radians(gps.track)) / kMetresPerDegree;
    gps.latitude = std::clamp(gps.latitude, -kHighestLatitude, kHighestLatitude);
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees the same
    // distance east covers twice the degrees it does at the equator.
    gps.longitude += metres * std::sin(Radians(gps.track)) / (kMetresPerDegree * std::cos(Radians(gps.latitude)));
    gps.longitude = FoldLongitude(gps.longitude);
}

std::string WrapNmeaSentence(std::string_view body)
{
    // The checksum is the XOR of the characters between "$" and "*", neither of them included.
    unsigned checksum = 0;
    for (const char c : body)
        checksum ^= static_cast<unsigned char>(c);
    return "$" + std::string(body) + Format("*%02X\r\n", checksum);
}

std::string BuildNmeaSentences(int64_t utc_seconds)
{
    const GpsState& gps = g_GpsState;
    const common::CivilTime t = common::CivilFromEpoch(utc_seconds);
    const std::string time = Format("%02d%02d%02d.00", t.hour, t.minute, t.second);
    const std::string date = Format("%02d%02d%02d", t.day, t.month, static_cast<int>(t.year % 100));
    const std::string latitude = common::FormatNmeaCoordinate(gps.latitude, 2, 'N', 'S');
    const std::string longitude = common::FormatNmeaCoordinate(FoldLongitude(gps.longitude), 3, 'E', 'W');
    const std::string rmc = "GPRMC," + time + "," + (gps.fix >= 1 ? "A" : "V") + "," + latitude + "," + longitude +
                            Format(",%.2f,%.2f,", gps.speed, gps.track) + date + ",,,A";
    const std::string gga =
        "GPGGA," + time + "," + latitude + "," + longitude +
        Format(",%d,%02d,%.1f,%.1f,M,%.1f,M,,", gps.fix, gps.satellites, gps.hdop, gps.altitude, gps.geoid);
    return WrapNmeaSentence(rmc) + WrapNmeaSentence(gga);
}

void SetGpsCoreFeedPort(std::string_view program_with_strings, int option_gps_tx)
{
    static const std::regex kOpenAsGps(R"-(\bOPEN\s+"COM([12]):[^"]*"\s+AS\s+GPS)-", std::regex::icase);
    GpsState& gps = g_GpsState;
    // Both fields start afresh, so a port found for an earlier program does not linger when this
    // one has no GPS.
    gps.core_feed_port = 0;
    gps.last_core_send_ms = 0;
    ForEachProgramMatch(program_with_strings, kOpenAsGps, [&](const ProgramMatch& match) {
        gps.core_feed_port = match[1].str()[0] - '0';
        return false;
    });
    // The UARTs alternate in groups of four pins, so bits 2 and 3 of the pin number tell them
    // apart: GP4 and GP8 differ in those bits and give COM2, GP0 and GP12 do not and give COM1. A
    // negative pin leaves the port at 0.
    if (gps.core_feed_port == 0 && option_gps_tx >= 0)
        gps.core_feed_port = ((option_gps_tx >> 2) & 1) != ((option_gps_tx >> 3) & 1) ? 2 : 1;
}

} // namespace host
