// The keyboards on I2C at address 0x1F, played by the test on the system bus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/devices/scripted_i2c.h"
#include "tests/support/core_driver.h"

#include <vector>

namespace test {
namespace {

using testing::Contains;
using testing::HasSubstr;

constexpr int kKeyboard = 0x1F;

TEST(I2cKeyboard, OneThatDoesNotAnswerAtStartUpIsSwitchedOff)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    core.Configure({"OPTION SYSTEM I2C GP4, GP5"});
    ScriptedI2c bus;
    EXPECT_THAT(core.Type("OPTION KEYBOARD I2C"), HasSubstr("I2C Keyboard not found, OPTION KEYBOARD disabled"));
    EXPECT_THAT(core.Type("OPTION LIST"), testing::Not(HasSubstr("KEYBOARD")));
}

// The Slatewise board's controller holds the battery, its firmware's version and both backlights.
TEST(SlatewiseController, ReportsTheBatteryAndSetsTheBacklights)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    core.Configure({"CONFIGURE SLATEWISE"});
    // The host answers for the bus from here on; a restart would end that.
    ScriptedI2c bus;
    bus.Attach(kKeyboard);
    bus.Poke(kKeyboard, 0x01, {0x00, 0x12});
    bus.Poke(kKeyboard, 0x0B, {0x00, 0x80 | 75});
    EXPECT_EQ(core.Type("PRINT KX.INFO(BATTERY); KX.INFO(CHARGING); \" \"; KX.INFO(BIOS)"), " 75 1 1.2\n");
    EXPECT_EQ(core.Type("OPTION BACKLIGHT KBD 50"), "");
    EXPECT_THAT(bus.WritesTo(kKeyboard), Contains(std::vector<uint8_t>{0x8A, 50}));
}

// The controller repeats a held key's event; once the events stop, the key is let go.
TEST(SlatewiseController, AHeldKeyStaysDownUntilItsEventsStop)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    core.Configure({"CONFIGURE SLATEWISE"});
    ScriptedI2c bus;
    bus.Attach(kKeyboard);
    constexpr uint8_t kHeld = 2, kEnterKey = 10;
    bus.Poke(kKeyboard, 0x09, {kHeld, kEnterKey});
    core.Await([&] { return core.Type("PRINT KEYDOWN(0); KEYDOWN(1)") == " 1 13\n"; }, "the key held");
    bus.Poke(kKeyboard, 0x09, {0, 0});
    core.Await([&] { return core.Type("PRINT KEYDOWN(0)") == " 0\n"; }, "the key let go");
}

} // namespace
} // namespace test
