/*
 * Answers GPS(item) from the shared state of the simulated receiver. FnGps reads the item name,
 * checks that the receiver is active, advances the simulated position and then picks the value by
 * name. DATE and TIME are shifted by g_GpsTimeZone, while JULIAN and SIDEREAL work from UTC. An
 * unknown name sets the usage message and leaves before the closing bracket is read.
 */
#include "host/interpreter/functions/gps_function.h"

#include "common/astronomy/sky.h"
#include "common/time/calendar.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/gps.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/storage/open_files.h"
#include "platform/clock.h"

#include <cmath>
#include <cstdio>

namespace host {
namespace {

constexpr std::string_view kUsage = "Use GPS(LATITUDE | LONGITUDE | ALTITUDE | DATE | TIME | SPEED | TRACK | FIX | "
                                    "SATELLITES | DOP | GEOID | VALID | SIDEREAL | JULIAN)";

std::string Format(const char* format, int a, int b, int c)
{
    // Room for 15 characters and the terminator: a date with a four-digit year takes 10, a time 8.
    // snprintf cuts longer text instead of overrunning the buffer.
    char text[16];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The position and motion read 0 without a fix.
double FixOnly(double value)
{
    return g_GpsState.fix > 0 ? value : 0;
}

} // namespace

bool IsGpsActive()
{
    return g_BoardOptions.gps_tx != kNoPin || g_GpsPort != 0;
}

double DateToJulianDay(int64_t date)
{
    // Julian days begin at noon, hence the half. The conversion to double comes before the
    // division to keep the part of a day: 43200 gives 2440588.0.
    return double(date) / 86400 + 2440587.5;
}

// GPS(item)
void FnGps(InterpValue& result)
{
    if (!ExpectText("(", "Expected ("))
        return;
    const std::string item = ScanName();
    if (!Require(IsGpsActive(), "GPS not activated"))
        return;
    // Must come before the fields are read, or the answer would be the position of an earlier
    // call.
    AdvanceGpsPosition();
    const GpsState& gps = g_GpsState;
    const int64_t utc = platform::UtcSeconds();
    // The zone is in hours and may have a fraction: 5.5 adds 19800 seconds.
    const common::CivilTime local = common::CivilFromEpoch(utc + std::llround(g_GpsTimeZone * 3600));
    if (item == "LATITUDE")
        SetValueFloat(result, FixOnly(gps.latitude));
    else if (item == "LONGITUDE")
        SetValueFloat(result, FixOnly(gps.longitude));
    else if (item == "ALTITUDE")
        SetValueFloat(result, FixOnly(gps.altitude));
    else if (item == "SPEED")
        SetValueFloat(result, FixOnly(gps.speed));
    else if (item == "TRACK")
        SetValueFloat(result, FixOnly(gps.track));
    else if (item == "FIX")
        SetValueInteger(result, gps.fix);
    else if (item == "VALID")
        SetValueInteger(result, gps.fix > 0 ? 1 : 0);
    else if (item == "SATELLITES")
        SetValueInteger(result, gps.satellites);
    else if (item == "DOP")
        SetValueFloat(result, gps.hdop);
    else if (item == "GEOID")
        SetValueFloat(result, gps.geoid);
    else if (item == "DATE")
        SetValueString(result, Format("%02d-%02d-%04d", local.day, local.month, static_cast<int>(local.year)));
    else if (item == "TIME")
        SetValueString(result, Format("%02d:%02d:%02d", local.hour, local.minute, local.second));
    else if (item == "JULIAN")
        SetValueFloat(result, DateToJulianDay(utc));
    else if (item == "SIDEREAL")
        SetValueFloat(result, common::SiderealHoursFromDate(common::CivilFromEpoch(utc), gps.longitude));
    else
        return SetInterpreterError(kUsage);
    ReadText(")", "Expected )");
}

} // namespace host
