// The GPS window and the receiver it stands for, as both engines see it.
#include "host/devices/models/gps.h"
#include "tests/app/support/app_test.h"

#include <string>

namespace {

using testing::HasSubstr;
using ui::Command;

// Types a position, speed and track into the GPS window and follows them into host::g_GpsState,
// the window's status text and the BASIC programs that read the receiver. The first test covers
// how typed values are limited or wrapped. The second sets the receiver moving and runs
// kTwoReadings on the host and then on the core; both read the one moving position, so the order
// of the runs matters to its last check.
constexpr ui::Window kWindow{ui::HostWindowId::Gps};
constexpr ui::TextField kLatitude{kWindow, 410};
constexpr ui::TextField kLongitude{kWindow, 411};
constexpr ui::TextField kSpeed{kWindow, 413};
constexpr ui::TextField kTrack{kWindow, 414};
constexpr ui::Combo kFix{kWindow, 416};
constexpr ui::CheckBox kMoving{kWindow, 417};
constexpr ui::Button kSet{kWindow, 418};
constexpr ui::Label kStatus{kWindow, 419};

class GpsWindow : public test::AppTest {
protected:
    void SetUp() override
    {
        // Written before Start, so that the program finds the board and the modules in its
        // settings as it comes up.
        WriteSettings("[Main]\nHardware = CorvalisRP2350\n[Options]\nModulesTicked = 000000000001\n");
        Start();
        Choose(Command::WindowGps);
        ASSERT_TRUE(kWindow.IsShown());
    }

    // As a user who selects what the box holds and types over it.
    void Retype(ui::TextField field, std::string_view text)
    {
        field.SetText("");
        Type(field, text);
    }

    // The two longitudes that the program printed, a second or so apart.
    static std::pair<double, double> Longitudes(std::string console)
    {
        // The added line break lets a reading on the very first line match "\nlon" as well. The 4
        // added below skips that break and the three letters, and strtod stops at the end of the
        // number.
        console.insert(0, "\n");
        const size_t first = console.find("\nlon");
        const size_t second = console.find("\nlon", first + 1);
        // Two zeros stand for a missing reading: they show no growth, so both EXPECT_NEAR checks
        // fail and print the console.
        if (first == std::string::npos || second == std::string::npos)
            return {0, 0};
        return {std::strtod(console.c_str() + first + 4, nullptr), std::strtod(console.c_str() + second + 4, nullptr)};
    }
};

// Seven decimals are needed: in the 2.5 seconds between the readings the longitude grows by only
// about 0.00019 degrees.
const char* const kTwoReadings = R"(SETPIN GP1, GP0, COM1
OPEN "COM1:9600" AS GPS
DO : LOOP UNTIL GPS(VALID)
PRINT "lon"; STR$(GPS(LONGITUDE), 0, 7)
t = TIMER : DO : LOOP UNTIL TIMER > t + 2500
PRINT "lon"; STR$(GPS(LONGITUDE), 0, 7)
)";

TEST_F(GpsWindow, TypedValuesAreTakenWithTheTrackAndTheLongitudeBroughtIntoRange)
{
    EXPECT_THAT(ui::robot::FindClippedGadgets(kWindow), testing::IsEmpty());
    if (const char* folder = std::getenv("QUILLON_SCREENSHOTS"))
        SaveScreenshot(kWindow, std::filesystem::path(folder) / "gps.png");
    EXPECT_THAT(kStatus.Text(), HasSubstr("fix, 8 satellites\nNow at 51.477900, -0.001500\nNot connected: type"));

    // Latitude stops at the pole, so 95 becomes 90, while the other two wrap: 185.5 - 360 =
    // -174.5, and -90 + 360 = 270. Below, 725 - 720 = 5, taken by Enter without a click on the
    // button.
    Retype(kLatitude, "95");
    Retype(kLongitude, "185.5");
    Retype(kTrack, "-90");
    Click(kSet);
    EXPECT_EQ(host::g_GpsState.latitude, 90);
    EXPECT_EQ(host::g_GpsState.longitude, -174.5);
    EXPECT_EQ(host::g_GpsState.track, 270);
    Retype(kTrack, "725\n");
    EXPECT_EQ(host::g_GpsState.track, 5);

    Select(kFix, 0);
    EXPECT_THAT(kStatus.Text(), HasSubstr("NO FIX (GPS(VALID) = 0)"));
    Type(ui::kCommandBox, "OPTION GPS GP4, GP5\n");
    Settle();
    EXPECT_THAT(kStatus.Text(), HasSubstr("\nOPTION GPS GP4, GP5, 9600  (TX, RX, baud)"));
}

TEST_F(GpsWindow, MovingEastTheLongitudeGrowsAlikeOnBothEngines)
{
    SKIP_WITHOUT_EDITION("rp2350");
    Retype(kSpeed, "10");
    Retype(kTrack, "90");
    Click(kMoving);
    ASSERT_TRUE(host::g_GpsState.moving);

    // 10 knots east at 51.48 degrees north: about 0.0000742 degrees a second.
    const std::string on_host = RunOnHost(kTwoReadings);
    const auto [host_start, host_end] = Longitudes(on_host);
    // Ten knots are ten minutes of arc an hour, about 0.0000463 degrees a second; divided by the
    // cosine of the latitude, about 0.623, that gives the expected rate. The tolerance allows for
    // roughly 0.13 seconds of error in the interval.
    EXPECT_NEAR((host_end - host_start) / 2.5, 0.0000742, 0.000004) << on_host;
    const std::string on_core = RunOnCore(kTwoReadings);
    const auto [core_start, core_end] = Longitudes(on_core);
    EXPECT_GT(core_end, core_start) << "the core hears a sentence a second\n" << on_core;
    // Wider than on the host, because a reading may be up to a second old: one second's movement
    // spread over 2.5 seconds is about 0.00003 degrees a second.
    EXPECT_NEAR((core_end - core_start) / 2.5, 0.0000742, 0.00004);
    // The receiver moves on between the runs, so the core must start east of where the host ended.
    EXPECT_GT(core_start, host_end);
}

} // namespace
