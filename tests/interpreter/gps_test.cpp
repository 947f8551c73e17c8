// The simulated GPS receiver: its sentences, its motion, and what GPS( ), STAR and MEMORY SHARE make of it.

#include "common/time/calendar.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/gps.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/functions/gps_function.h"
#include "tests/support/host/headless_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace host {
namespace {

// Checks the simulated receiver in layers: the sentences built from its state for a given UTC
// second, the movement of its position, the choice of the port that feeds the core, and then what
// BASIC programs read from it. These share the global g_GpsState, so a test that relies on the
// start values assigns it afresh, and later steps of a test go on from what earlier ones left
// there. The last test turns to MEMORY SHARE, whose statement holds the program until it is
// stopped.
int64_t Utc(int year, int month, int day, int hour, int minute, int second)
{
    return common::EpochFromCivil(
        {.year = year, .month = month, .day = day, .hour = hour, .minute = minute, .second = second});
}

TEST(GpsSentences, AtTheStartValuesTheyCarryTheirChecksumsOverTheBodyOnly)
{
    g_GpsState = {};
    // Positions are written as degrees followed by minutes: 51.4779 gives 51 and 0.4779 x 60 =
    // 28.6740, and -0.0015 gives 0.0900 with W for the sign.
    EXPECT_EQ(BuildNmeaSentences(Utc(2026, 12, 21, 12, 34, 56)),
              WrapNmeaSentence("GPRMC,123456.00,A,5128.6740,N,00000.0900,W,0.00,0.00,211226,,,A") +
                  WrapNmeaSentence("GPGGA,123456.00,5128.6740,N,00000.0900,W,1,08,1.1,46.0,M,45.4,M,,"));
    // The checksum is the exclusive or of the characters between $ and *, which for this body
    // comes to 4B.
    EXPECT_EQ(WrapNmeaSentence("GPGGA,1"), "$GPGGA,1*4B\r\n");

    g_GpsState.fix = 0;
    // The minutes are 59.999952, which round to 60.0000 at four decimals; the carry has to reach
    // the degrees, giving 5200.0000 and not 5160.0000.
    g_GpsState.latitude = 51.9999992;
    const std::string no_fix = BuildNmeaSentences(Utc(2026, 12, 21, 12, 34, 56));
    EXPECT_THAT(no_fix, testing::HasSubstr("GPRMC,123456.00,V,5200.0000,N,"));
    // Losing the fix changes the status to V and the quality to 0, but the count of satellites is
    // still sent.
    EXPECT_THAT(no_fix, testing::HasSubstr(",W,0,08,1.1,"));
}

TEST(GpsMotion, ItMovesAlongTheTrackStopsShortOfThePoleAndWrapsAtTheDateLine)
{
    g_GpsState = {.speed = 10, .track = 90, .moving = true};
    // With no earlier time on record this call only sets the starting time. Were it counted as a
    // second of travel, the result would miss the tolerance below.
    AdvanceGpsPositionTo(1000);
    AdvanceGpsPositionTo(11000);
    EXPECT_NEAR(g_GpsState.longitude - -0.0015, 0.000742, 0.000002) << "ten seconds east at 10 knots";
    EXPECT_DOUBLE_EQ(g_GpsState.latitude, 51.4779);

    // A last_advance_ms other than 0 makes the next call move at once. A hundred seconds at 1000
    // knots is about 0.46 degrees north, which would pass the pole, so the latitude stops at 89.9.
    g_GpsState = {.latitude = 89.99, .speed = 1000, .track = 0, .moving = true, .last_advance_ms = 1};
    AdvanceGpsPositionTo(100'001);
    EXPECT_DOUBLE_EQ(g_GpsState.latitude, 89.9);

    // Typed at the pole, heading east: the latitude is clamped before the longitude's step divides by its cosine.
    SetGpsPosition(95, 179.999);
    EXPECT_EQ(g_GpsState.latitude, 90);
    g_GpsState.track = 90;
    // Ten seconds east at latitude 89.9 is about 26.5 degrees of longitude, so 179.999 passes the
    // date line and comes out near -153.5.
    AdvanceGpsPositionTo(110'001);
    EXPECT_EQ(g_GpsState.latitude, 89.9);
    EXPECT_GE(g_GpsState.longitude, -180);
    EXPECT_LE(g_GpsState.longitude, 180);
    EXPECT_THAT(BuildNmeaSentences(0),
                testing::StartsWith("$GPRMC,000000.00,A,8954.0000,N,15331.3705,W,1000.00,90.00,010170,,,A*"));

    // Whole turns are taken off: 725 - 720 = 5, and below -190 + 360 = 170.
    SetGpsPosition(0, 725);
    EXPECT_DOUBLE_EQ(g_GpsState.longitude, 5);
    SetGpsPosition(0, -190);
    EXPECT_DOUBLE_EQ(g_GpsState.longitude, 170);
    EXPECT_DOUBLE_EQ(NormaliseTrack(-90), 270);
    EXPECT_DOUBLE_EQ(NormaliseTrack(725), 5);
}

TEST(GpsFeed, TheCorePortIsTheOneOpenedAsGpsElseTheOptionPinsUart)
{
    // A port of 0 means that nothing feeds the core. Without an OPEN ... AS GPS the option's
    // transmit pin decides: 0 and 12 belong to COM1, 4 and 8 to COM2. Keywords match in either
    // case, and the OPEN may stand on a later line.
    const struct {
        const char* program;
        int option_tx;
        int port;
    } kCases[] = {
        {"open \"COM2:9600\"  as gps, 2", kNoPin, 2},
        {"OPEN \"COM1:\" AS #1", kNoPin, 0},
        {"PRINT 1", 4, 2},
        {"PRINT 1", 0, 1},
        {"PRINT 1", 8, 2},
        {"PRINT 1", 12, 1},
        {"PRINT 1\nOPEN \"COM1:\" AS GPS", kNoPin, 1},
    };
    for (const auto& [program, option_tx, port] : kCases) {
        SetGpsCoreFeedPort(program, option_tx);
        EXPECT_EQ(g_GpsState.core_feed_port, port) << program << " " << option_tx;
    }
}

TEST(GpsFeed, AStringLongerThanAnyBoardTakesIsPassedOver)
{
    // The two statements name different ports, so a result of 1 shows that the overlong first one
    // was skipped and the search went on.
    const std::string program = "OPEN \"COM2:" + std::string(100'000, 'x') + "\" AS GPS\nOPEN \"COM1:\" AS GPS";
    SetGpsCoreFeedPort(program, kNoPin);
    EXPECT_EQ(g_GpsState.core_feed_port, 1);
}

TEST(GpsFunction, ItNeedsAReceiverAndGivesNoPositionWithoutAFix)
{
    test::HeadlessHost host;
    g_GpsState = {};
    const auto error = [&](std::string_view program) {
        host.Run(program);
        return host.status;
    };
    EXPECT_EQ(error("PRINT GPS(LATITUDE)"), "Error in line 1: GPS not activated");
    EXPECT_EQ(error("STAR \"sirius\", a, b"), "Error in line 1: GPS data not valid");
    EXPECT_THAT(error("OPEN \"COM1:\" AS GPS\nPRINT GPS(FOO)"),
                testing::StartsWith("Error in line 2: Use GPS(LATITUDE | LONGITUDE |"));
    EXPECT_EQ(host.Run("OPEN \"COM1:\" AS GPS\nPRINT GPS(LATITUDE); GPS(VALID); GPS(SATELLITES); GPS(FIX)"),
              " 51.4779 1 8 1\n");
    // Without a fix the latitude reads 0 and VALID is 0, while the satellites still read 8.
    g_GpsState.fix = 0;
    EXPECT_EQ(host.Run("OPEN \"COM2:\" AS GPS, -0.5\nPRINT GPS(LATITUDE); GPS(VALID); GPS(SATELLITES)"), " 0 0 8\n");
    // Julian days and local time follow the PC's clock: compare them with the same clock's reading.
    const std::string now = host.Run("OPEN \"COM1:\" AS GPS, 2\nPRINT GPS(JULIAN); \" \"; GPS(TIME); \" \"; GPS(DATE)\n"
                                     "PRINT (EPOCH(NOW) / 86400 + 2440587.5)");
    // std::stod stops at the first character that is not part of a number, so it takes just the
    // Julian day from the first line; the second line holds the value to compare.
    const double julian = std::stod(now);
    const double expected = std::stod(now.substr(now.find('\n') + 1));
    // The tolerance of 0.0001 day is 8.64 seconds, which leaves room for the time between the two
    // readings.
    EXPECT_NEAR(julian, expected, 0.0001) << now;
    EXPECT_THAT(now, testing::ContainsRegex(" [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [0-9][0-9]-[0-9][0-9]-20[0-9][0-9]\n"));
    g_GpsState.satellites = 4;
    // The star's angles change with the clock, so the program checks only their range; a true
    // comparison prints as 1.
    EXPECT_EQ(host.Run("OPEN \"COM1:\" AS GPS\nSTAR \"sirius\", a, b\nPRINT a >= -90 AND a <= 90"), " 1\n");
}

TEST(GpsFunction, JulianDaysCountFromTheUnixEpoch)
{
    EXPECT_DOUBLE_EQ(DateToJulianDay(0), 2440587.5);
    // Julian days begin at noon, hence the half at the epoch's midnight. Noon on 1 January 2000 is
    // 10957.5 days later, a whole number.
    EXPECT_DOUBLE_EQ(DateToJulianDay(Utc(2000, 1, 1, 12, 0, 0)), 2451545);
}

TEST(MemoryShare, ArgumentsAreCheckedAndThenTheStatementWaitsUntilStopped)
{
    test::HeadlessHost host;
    // The first row also has its clock on a data pin, so its message shows that the count is
    // checked before the pins. GP26 fails with the default width of 8 but fits below, where a
    // width of 4 ends at GP29.
    const struct {
        const char* line;
        const char* message;
    } kCases[] = {
        {"MEMORY SHARE HOST 0, 0, GP2, GP3, 0, 6", "Count must be > 0 and multiple of 4"},
        {"MEMORY SHARE HOST 0, 0, GP2, GP3, 0, 8", "Clock pin overlaps data pins"},
        {"MEMORY SHARE HOST 0, 0, GP26, GP2, 0, 8", "Need 8 consecutive GPIOs from data pin"},
        {"MEMORY SHARE HOST 0, 0, GP2, GP10, 0, 8, 2", "Clock divider must be >= 3"},
        {"MEMORY SHARE CLIENT 0, 0, GP2, GP10, 0, 8, 6", "Bus width must be 4 or 8"},
        {"MEMORY SHARE CLIENT 0, 0, GP2, GP10", "Use MEMORY SHARE CLIENT pio, sm, data_pin, clock_pin, address"},
        {"MEMORY SHARE OTHER", "Use MEMORY SHARE HOST | CLIENT ... or MEMORY SHARE STOP [HOST | CLIENT]"},
    };
    for (const auto& [line, message] : kCases) {
        host.Run(line);
        EXPECT_THAT(host.status, testing::HasSubstr(message)) << line;
    }
    // The statement runs again every 50 ms until the user stops the program.
    test::FakeClock clock;
    int turns = 0;
    host.on_events = [&] {
        if (++turns == 20)
            EndRunIfActive("stopped");
    };
    // Empty output proves that PRINT was never reached, and that MEMORY SHARE STOP passes quietly
    // when nothing is being shared.
    EXPECT_EQ(host.Run("MEMORY SHARE STOP CLIENT\nMEMORY SHARE HOST 0, 0, GP26, GP2, 0, 8, , 4\nPRINT \"after\""), "");
    EXPECT_EQ(host.status, "stopped");
    EXPECT_THAT(host.log, testing::Contains(testing::HasSubstr(
                              "MEMORY SHARE HOST: waiting for the other Zedu on data GP26-GP29, clock GP2.")));
}

} // namespace
} // namespace host
