// The resistive touch panel over an SPI display, as the host presses it: its option, its calibration and the pixels
// that a touch gives back.
#include <gtest/gtest.h>

#include "firmware/sim/core_api.h"
#include "tests/core/devices/scripted_i2c.h"
#include "tests/support/core_driver.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace test {
namespace {

void Press(int x, int y, bool down)
{
    QLN(qln_touch)(x, y, down ? 1 : 0);
}

class Touch : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION("rp2350");
        core.Configure({"OPTION SYSTEM SPI GP18, GP19, GP16", "OPTION LCDPANEL ILI9341, LANDSCAPE, GP15, GP14, GP13"});
    }
    CoreDriver core;
};

TEST_F(Touch, TheOptionRefusesWhatCannotWork)
{
    struct Case {
        const char* line;
        const char* error;
    };
    core.Configure({"SETPIN GP6, DOUT"});
    const Case cases[] = {
        {"OPTION TOUCH GT911 GP4, GP5", "System I2C not set"},
        {"OPTION TOUCH FT6336 GP4, GP5", "System I2C not set"},
        {"OPTION TOUCH GP4", "Argument count"},
        {"OPTION TOUCH GP4, GP5, GP6, 50", "Argument count"},
        {"OPTION TOUCH GP15, GP5", "GP15 is reserved"},
        {"OPTION TOUCH GP4, GP6", "GP6 is in use"},
        {"OPTION TOUCH GP4, GP5, GP6", "GP6 is in use"},
    };
    for (const Case& c : cases)
        EXPECT_NE(core.Type(c.line).find(c.error), std::string::npos) << c.line;
    EXPECT_EQ(core.Type("PRINT KX.INFO(TOUCH)"), "Disabled\n");
}

// Both zeros clear is no calibration, as OPTION TOUCH leaves it.
TEST_F(Touch, AConfiguredPanelIsReadyOnlyOnceCalibrated)
{
    EXPECT_EQ(core.Type("OPTION TOUCH GP12, GP11"), "");
    EXPECT_EQ(core.Type("PRINT KX.INFO(TOUCH)"), "Not calibrated\n");
    EXPECT_EQ(core.Type("GUI CALIBRATE 0, 100, 100, 1250, 1250"), "");
    EXPECT_EQ(core.Type("PRINT KX.INFO(TOUCH)"), "Ready\n");
    core.Restart();
    EXPECT_EQ(core.Type("PRINT KX.INFO(TOUCH)"), "Ready\n");
}

// The host's own calibration maps the simulated controller onto the pixels; each axis reads its own channel.
TEST_F(Touch, ATouchGivesItsPixelsBack)
{
    core.Configure({"OPTION TOUCH GP12, GP11", "GUI CALIBRATE 0, 100, 100, 1250, 1250"});
    EXPECT_EQ(core.Type("PRINT TOUCH(X); TOUCH(Y); TOUCH(DOWN)"), "-1-1 0\n");
    Press(200, 37, true);
    EXPECT_EQ(core.Type("PRINT TOUCH(X); TOUCH(Y); TOUCH(DOWN); TOUCH(XN 0)"), " 200 37 1 1\n");
    Press(319, 239, true);
    EXPECT_EQ(core.Type("PRINT TOUCH(X); TOUCH(Y)"), " 319 239\n");
    Press(200, 37, false);
    EXPECT_EQ(core.Type("PRINT TOUCH(X); TOUCH(UP)"), "-1 1\n");
}

// The four targets, touched where they are drawn, give a calibration that puts the last one where it belongs; the
// axes come out unexchanged because each reading is taken on the channel that later reads that axis.
TEST_F(Touch, TouchingTheTargetsCalibratesThePanel)
{
    core.Configure({"OPTION TOUCH GP12, GP11"});
    core.Send("GUI CALIBRATE\r");
    // The targets are drawn, not printed, so each touch just comes after the last one was let go.
    for (const auto& [x, y] : {std::pair{30, 30}, {289, 30}, {30, 209}, {289, 209}}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Press(x, y, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        Press(x, y, false);
    }
    const std::string report = core.WaitForPrompt();
    EXPECT_NE(report.find("Done. No errors"), std::string::npos) << report;
    EXPECT_EQ(core.Type("PRINT KX.INFO(TOUCH)"), "Ready\n");
    Press(100, 200, true);
    EXPECT_EQ(core.Type("PRINT TOUCH(X); TOUCH(Y)"), " 100 200\n");
}

void Hold(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The background look at the panel sees the touches while the prompt waits; each gesture is reported once.
TEST_F(Touch, DragsAndTapsBecomeGestures)
{
    core.Configure({"OPTION TOUCH GP12, GP11", "GUI CALIBRATE 0, 100, 100, 1250, 1250"});
    for (const int x : {100, 140, 180, 200}) {
        Press(x, 120, true);
        Hold(60);
    }
    Press(200, 120, false);
    Hold(60);
    EXPECT_EQ(core.Type("PRINT TOUCH(SWL); TOUCH(SWR); TOUCH(SWR); TOUCH(TAP)"), " 0 1 0 0\n");

    for (int tap = 0; tap < 2; ++tap) {
        Press(50, 60, true);
        Hold(60);
        Press(50, 60, false);
        Hold(100);
    }
    EXPECT_EQ(core.Type("PRINT TOUCH(TAP); TOUCH(DTAP); TOUCH(DTAP); TOUCH(HOLD)"), " 1 1 0 0\n");

    Press(50, 60, true);
    Hold(700);
    Press(50, 60, false);
    Hold(60);
    EXPECT_EQ(core.Type("PRINT TOUCH(HOLD); TOUCH(TAP); TOUCH(SWIPE)"), " 1 0 0\n");
}

// A capacitive panel on the system I2C bus, two fingers on it; the interrupt pin says that it is touched.
TEST_F(Touch, AnFt6336ReportsBothFingers)
{
    constexpr int kFt6336 = 0x38;
    core.Configure({"OPTION SYSTEM I2C GP4, GP5"});
    // The restart finds no controller while the test is not yet answering for the bus.
    EXPECT_EQ(core.Type("OPTION TOUCH FT6336 GP6, GP7, , 80"), "Touch panel ID not found\n0 Touch panel not found\n");
    core.Configure({"GUI CALIBRATE 0, 1, 1, 10000, 10000"});

    std::optional<ScriptedI2c> bus;
    bus.emplace();
    bus->Attach(kFt6336);
    bus->Poke(kFt6336, 0x02, {2, 0x40, 51, 0x00, 61, 0, 0, 0x81, 0x00, 0x00, 101});
    EXPECT_EQ(core.Type("PRINT TOUCH(X); TOUCH(XN 0)"), "-1 0\n");
    QLN(qln_pin_drive)(6, 0);
    EXPECT_EQ(core.Type("PRINT TOUCH(X); TOUCH(Y); TOUCH(X2); TOUCH(Y2); TOUCH(XN 0); TOUCH(YN 2)"),
              " 50 60 255 100 2 100\n");
    bus->Poke(kFt6336, 0x02, {1});
    EXPECT_EQ(core.Type("PRINT TOUCH(X2); TOUCH(XN 0)"), "-1 1\n");
    EXPECT_EQ(core.Type("PRINT TOUCH(XN 11)"), "Error : 11 is invalid (valid is 0 to 10)\n");
    EXPECT_NE(core.Type("PRINT TOUCH(SIDEWAYS)").find("Invalid syntax"), std::string::npos);
}

} // namespace
} // namespace test
