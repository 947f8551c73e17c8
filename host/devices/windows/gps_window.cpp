// The GPS window: where the simulated receiver is, how it moves, and what it is connected to.
#include "common/time/calendar.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/gps.h"
#include "host/devices/windows/device_window.h"
#include "host/interpreter/storage/open_files.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/gadgets.h"
#include "platform/clock.h"

#include <cmath>
#include <cstdio>

namespace host {
namespace {

// Edits and displays the shared g_GpsState. Typed values reach the state only through
// OnGpsWindowRefresh, which runs on Set, on Enter, or when the satellites, the fix or the moving
// box change. In the other direction the boxes are filled once at creation, and later only the
// position is written back, while the receiver moves. A slow timer steps the position and renews
// the status text as long as the window is shown.
constexpr ui::Window kWindow{ui::HostWindowId::Gps};
constexpr ui::TextField kLatitude{kWindow, 410};
constexpr ui::TextField kLongitude{kWindow, 411};
constexpr ui::TextField kAltitude{kWindow, 412};
constexpr ui::TextField kSpeed{kWindow, 413};
constexpr ui::TextField kTrack{kWindow, 414};
constexpr ui::SpinBox kSatellites{kWindow, 415};
constexpr ui::Combo kFix{kWindow, 416};
constexpr ui::CheckBox kMoving{kWindow, 417};
constexpr ui::Button kSet{kWindow, 418};
constexpr ui::Label kStatus{kWindow, 419};

// The precision is an argument of its own, so Fixed(3.14159, 1) gives "3.1". A number too long for
// the buffer is cut at 47 characters instead of running over it.
std::string Fixed(double value, int decimals)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Text that is no number reads as 0.
double NumberIn(ui::TextField field)
{
    // Kept in a local because end points into it.
    const std::string text = field.Text();
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // When strtod finds no number it leaves end at the start. Text after a number is ignored, so
    // "12.5 m" reads 12.5, while "inf", "nan" and "1e999" fail the finite test and give 0.
    return end != text.c_str() && std::isfinite(value) ? value : 0;
}

std::string UtcText()
{
    const common::CivilTime t = common::CivilFromEpoch(platform::UtcSeconds());
    char text[40];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d %02d:%02d:%02d", t.day, t.month, static_cast<int>(t.year), t.hour,
                  t.minute, t.second);
    return text;
}

// Pins set by OPTION GPS are named ahead of a port that the program opened; a port number of 0
// means that none is open.
std::string ConnectionText()
{
    const BoardOptions& options = g_BoardOptions;
    if (options.gps_tx != kNoPin)
        return "OPTION GPS GP" + std::to_string(options.gps_tx) + ", GP" + std::to_string(options.gps_rx) + ", " +
               std::to_string(options.gps_baud) + "  (TX, RX, baud)";
    if (g_GpsPort != 0)
        return "OPEN \"COM" + std::to_string(g_GpsPort) + ":\" AS GPS (this run)";
    return "Not connected: type OPTION GPS GP4, GP5 at the prompt (or OPEN ... AS GPS in the program)";
}

// Kept apart from the other values because only the position changes by itself while the receiver
// moves.
void ShowPositionInBoxes()
{
    kLatitude.SetText(Fixed(g_GpsState.latitude, 6));
    kLongitude.SetText(Fixed(g_GpsState.longitude, 6));
}

void ShowValuesInBoxes()
{
    const GpsState& gps = g_GpsState;
    ShowPositionInBoxes();
    kAltitude.SetText(Fixed(gps.altitude, 1));
    kSpeed.SetText(Fixed(gps.speed, 1));
    kTrack.SetText(Fixed(gps.track, 1));
    kSatellites.SetValue(gps.satellites);
    kFix.Select(gps.fix);
    kMoving.SetTicked(gps.moving);
}

// Takes what is typed in the window.
void OnGpsWindowRefresh()
{
    if (!kWindow.Exists())
        return;
    // Comes before the new speed and track are stored, so the step up to now is made with the old
    // ones.
    AdvanceGpsPosition();
    GpsState& gps = g_GpsState;
    // Replaces the position just stepped with the one in the boxes: what the user typed wins.
    SetGpsPosition(NumberIn(kLatitude), NumberIn(kLongitude));
    gps.altitude = NumberIn(kAltitude);
    gps.speed = NumberIn(kSpeed);
    gps.track = NormaliseTrack(NumberIn(kTrack));
    gps.satellites = kSatellites.Value();
    // The fix number is the combo's row, 0 to 2. A negative row, for no selection, counts as no
    // fix.
    gps.fix = std::max(kFix.Selected(), 0);
    gps.moving = kMoving.IsTicked();
    ShowGpsStatus();
}

void Create()
{
    const auto box = [](ui::TextField field) { return field.Create().Width(120); };
    CreateDeviceWindow(
        kWindow, "Quillon - GPS", {380, 282},
        ui::Column({
            ui::Form({
                {"Latitude (N +, S -)", box(kLatitude)},
                {"Longitude (E +, W -)", box(kLongitude)},
                {"Altitude (m)", box(kAltitude)},
                {"Speed (knots)", box(kSpeed)},
                {"Track (degrees)", box(kTrack)},
                {"Satellites", ui::Row({kSatellites.Create(0, 24, g_GpsState.satellites).OnChange(OnGpsWindowRefresh),
                                        kFix.Create({"0 No fix", "1 GPS fix", "2 DGPS fix"}, g_GpsState.fix)
                                            .OnChange(OnGpsWindowRefresh)})},
            }),
            kMoving.Create("Moving (along the track at the speed)", g_GpsState.moving).OnChange(OnGpsWindowRefresh),
            ui::Row({ui::Stretch(), kSet.Create("Set")
                                        .Tip("Use the numbers typed in the boxes (Enter in a box does the same)")
                                        .OnClick(OnGpsWindowRefresh)}),
            kStatus.CreateWrapping("", 4).Width(360),
        }));
    // Enter arrives as a command, which Start ties to OnGpsWindowRefresh.
    kWindow.AddShortcut(ui::Key::Return, ui::Command::GpsReturn);
    // Has to follow CreateDeviceWindow, since the text fields are created empty.
    ShowValuesInBoxes();
}

void OnTimer()
{
    // The timer does not step the position while the window is hidden.
    if (!kWindow.IsShown())
        return;
    AdvanceGpsPosition();
    ShowGpsStatus();
}

void BindSettings(ui::Settings& settings)
{
    GpsState& gps = g_GpsState;
    // The same bindings serve reading and writing. The limits 0 to 24 and 0 to 2 match the spin
    // box and the rows of the fix combo, so change them together.
    settings.Group("Options")
        .Bind("GpsLat", gps.latitude)
        .Bind("GpsLon", gps.longitude)
        .Bind("GpsAlt", gps.altitude)
        .Bind("GpsSpeed", gps.speed)
        .Bind("GpsTrack", gps.track)
        .Bind("GpsSats", gps.satellites, 0, 24)
        .Bind("GpsFix", gps.fix, 0, 2);
    // A hand-edited file is brought into range as the window's own values are.
    SetGpsPosition(gps.latitude, gps.longitude);
    gps.track = NormaliseTrack(gps.track);
}

void Start()
{
    // Showing the window again renews only the status, and the position if moving; the other boxes
    // keep what was last typed in them.
    RegisterDeviceWindow(kWindow, {.create = Create, .shown = ShowGpsStatus});
    ui::OnCommand(ui::Command::GpsReturn, OnGpsWindowRefresh);
    ui::OnTick(ui::SlowTick::Gps, OnTimer);
}

const ui::Feature kFeature({.settings = BindSettings, .start = Start});

} // namespace

void ShowGpsStatus()
{
    if (!kWindow.Exists())
        return;
    const GpsState& gps = g_GpsState;
    // The satellite count is mentioned only with a fix; fixes 1 and 2 read the same here.
    const std::string fix =
        gps.fix == 0 ? "NO FIX (GPS(VALID) = 0)" : "fix, " + std::to_string(gps.satellites) + " satellites";
    kStatus.SetText("UTC " + UtcText() + "    " + fix + "\nNow at " + Fixed(gps.latitude, 6) + ", " +
                    Fixed(gps.longitude, 6) + "\n" + ConnectionText());
    // Focus in either position box holds back both, so that a moving receiver does not overwrite a
    // number half typed.
    if (gps.moving && !kLatitude.HasFocus() && !kLongitude.HasFocus())
        ShowPositionInBoxes();
}

} // namespace host
