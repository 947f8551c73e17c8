// The simulated GPS receiver: the position that the GPS window sets, moving along a track at a speed. The host
// interpreter reads it directly; a program on the core gets it as NMEA sentences on a COM port once a second.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

struct GpsState {
    double latitude = 51.4779;  // degrees, north positive
    double longitude = -0.0015; // degrees, east positive
    double altitude = 46.0;     // metres
    double speed = 0;           // knots
    double track = 0;           // degrees, 0 up to 360
    int satellites = 8;         // 0 to 24
    int fix = 1;                // 0 none, 1 GPS, 2 DGPS
    double hdop = 1.1;
    double geoid = 45.4; // metres
    bool moving = false;
    int64_t last_advance_ms = 0; // 0 before the first advance
    int core_feed_port = 0;      // COM1 or COM2 of the core, 0 for none
    int64_t last_core_send_ms = 0;
};

inline GpsState g_GpsState;

// As the GPS window takes typed values: the latitude clamped to -90 to 90, the longitude folded into -180 to 180.
void SetGpsPosition(double latitude, double longitude);
// Degrees from 0 up to 360: -90 is 270 and 725 is 5.
double NormaliseTrack(double track);

// Moves the position for the time since the last call; every use of the position calls it first.
void AdvanceGpsPosition();
// The same, for `now_ms` on the host's millisecond clock.
void AdvanceGpsPositionTo(int64_t now_ms);

// "$", the body, "*", its checksum as two upper-case hex digits, CR LF.
std::string WrapNmeaSentence(std::string_view body);

// The RMC and then the GGA sentence for the state at that UTC time, in seconds since 1970.
std::string BuildNmeaSentences(int64_t utc_seconds);

// The UART that the core's receiver listens on: a COM port the program opens AS GPS, else OPTION GPS's TX pin.
void SetGpsCoreFeedPort(std::string_view program_with_strings, int option_gps_tx);

} // namespace host
