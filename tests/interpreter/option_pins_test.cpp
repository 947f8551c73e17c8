// The OPTIONs that reserve pins for the simulated board's system devices, typed as at the prompt.

#include "common/text/encoding.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/statements/dispatcher.h"
#include "host/interpreter/hardware/option_pins.h"
#include "tests/support/host/headless_host.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Types OPTION lines as at the prompt and checks the message that each gives, an empty one meaning
// that the line was accepted. Accepted lines change the global g_BoardOptions and g_PinState, so a
// later line meets the pins that earlier ones reserved. The same state then decides what a program
// may do with those pins, until an option is disabled or ResetBoardOptions puts the defaults back.
std::string Typed(std::string_view line)
{
    return test::HeadlessHost::Type(line);
}

TEST(OptionPins, EachOptionChecksItsPinsAndKeepsThem)
{
    test::HeadlessHost host;
    // The rows form one session and their order matters. OPTION SDCARD GP22 is refused until the
    // system SPI exists, and from then on the SPI cannot be disabled. Repeating the SPI line is
    // accepted, as its pins are its own. A refused line reserves nothing: GP5 from the failed
    // SDCARD line is still free for the I2C bus, which then makes OPTION AUDIO GP4, GP5 fail.
    const struct {
        const char* line;
        const char* message;
    } kLines[] = {
        {"OPTION SYSTEM SPI GP18, GP19, GP12",
         "OPTION SYSTEM SPI: the CLK, MOSI and MISO pins of one SPI, e.g. GP18, GP19, GP16 (SPI) or GP10, GP11, GP12 "
         "(SPI2)"},
        {"OPTION SYSTEM SPI GP16, GP19, GP18", "OPTION SYSTEM SPI: the CLK, MOSI and MISO pins of one SPI, e.g. GP18, "
                                               "GP19, GP16 (SPI) or GP10, GP11, GP12 (SPI2)"},
        {"OPTION SDCARD GP22",
         "System SPI not configured: OPTION SYSTEM SPI first, or give OPTION SDCARD its own pins"},
        {"OPTION SYSTEM SPI GP18, GP19, GP16", ""},
        {"OPTION SYSTEM SPI GP18, GP19, GP16", ""},
        {"OPTION SDCARD GP22", ""},
        {"OPTION SYSTEM SPI DISABLE", "The SD card uses the system SPI: OPTION SDCARD DISABLE first"},
        {"OPTION SDCARD GP5, GP6, GP6, GP7", "OPTION SDCARD: four different pins"},
        {"OPTION SYSTEM I2C GP5, GP4",
         "OPTION SYSTEM I2C: the pins must be an I2C SDA and SCL pair, e.g. GP4, GP5 (I2C) or GP2, GP3 (I2C2)"},
        {"OPTION SYSTEM I2C GP4, GP7",
         "OPTION SYSTEM I2C: the pins must be an I2C SDA and SCL pair, e.g. GP4, GP5 (I2C) or GP2, GP3 (I2C2)"},
        {"OPTION SYSTEM I2C GP4, GP5, MEDIUM", "OPTION SYSTEM I2C: SLOW or FAST"},
        {"OPTION SYSTEM I2C GP4, GP5, FAST", ""},
        {"OPTION AUDIO GP13, GP14",
         "OPTION AUDIO: the pins must be the A and B pins of one PWM channel, e.g. GP18, GP19 (PWM1A, PWM1B)"},
        {"OPTION AUDIO VS1053 GP2", "OPTION AUDIO VS1053: give its pins (see the manual)"},
        {"OPTION AUDIO SPI GP0, GP1, GP2, GP3, GP6, GP7, GP8, GP9, GP10", "OPTION AUDIO: too many pins"},
        {"OPTION AUDIO GP4, GP5", "Pin 6 is already in use"},
        {"OPTION AUDIO GP2, GP3", ""},
        {"OPTION GPS GP0, GP0", "OPTION GPS: two different GP pins (a UART pair, e.g. GP0, GP1)"},
        {"OPTION GPS GP0, GP1", ""},
    };
    for (const auto& [line, message] : kLines)
        EXPECT_EQ(Typed(line), message) << line;

    // g_PinState is indexed by GP number, while the messages give the pin number on the board: GP4
    // is pin 6 and GP0 is pin 1.
    EXPECT_EQ(g_PinState[16].role, "SYSSPI MISO");
    EXPECT_EQ(g_PinState[22].role, "SD CS");
    EXPECT_EQ(g_PinState[4].role, "SYSI2C SDA");
    EXPECT_EQ(g_PinState[3].role, "AUDIO R");
    EXPECT_EQ(g_BoardOptions.audio, "GP2, GP3");
    // OPTION GPS was typed without a rate, so this is the default.
    EXPECT_EQ(g_BoardOptions.gps_baud, 9600);
    EXPECT_TRUE(
        host.log.back().ends_with("OPTION SDCARD GP22 (kept, on the system SPI): drive B: is the Drive B folder"))
        << host.log.back();

    // From here the lines run as a program, where a reserved pin cannot be set up and the OPTION
    // itself is refused. GP0 therefore stays reserved until the same OPTION is typed at the prompt
    // below.
    EXPECT_EQ(host.Run("SETPIN GP0, DOUT"), "");
    EXPECT_EQ(host.status, "Error in line 1: Pin 1 is reserved on startup");
    EXPECT_EQ(host.Run("OPTION GPS DISABLE"), "");
    EXPECT_NE(host.status.find("Invalid in a program"), std::string::npos) << host.status;

    EXPECT_EQ(Typed("OPTION GPS DISABLE"), "");
    EXPECT_EQ(g_PinState[0].mode, PinMode::Off);
}

} // namespace
} // namespace host

namespace host {
namespace {

TEST(OptionPins, ErasingTheBoardPutsEveryOptionBack)
{
    test::HeadlessHost host;
    EXPECT_EQ(Typed("OPTION GPS GP0, GP1, 4800"), "");
    // These fields are set directly, to values that differ from their defaults, so that the reset
    // has something to undo.
    g_BoardOptions.autorun = "On";
    g_BoardOptions.tcp_server_timeout_ms = 100;
    ResetBoardOptions();
    EXPECT_EQ(g_BoardOptions.autorun, "Off");
    EXPECT_EQ(g_BoardOptions.gps_baud, 9600);
    EXPECT_EQ(g_BoardOptions.tcp_server_timeout_ms, 5000);
    EXPECT_FALSE(g_BoardOptions.wifi_connected);
    // The reset also frees the pins that an option had reserved, here GP0 of the GPS.
    EXPECT_EQ(g_PinState[0].mode, PinMode::Off);
}

} // namespace
} // namespace host
