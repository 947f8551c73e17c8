// The I2C masters of a program and of the system bus, with the devices behind them played by the test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/devices/scripted_i2c.h"
#include "tests/support/core_driver.h"

#include <optional>

namespace test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Bytes = std::vector<uint8_t>;

// No device is attached at 0x51 in the first test, so that address also serves there as one where
// nothing answers.
constexpr int kEeprom = 0x50;
constexpr int kDs3231 = 0x68;
constexpr int kPcf8563 = 0x51;

class I2c : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION(GetParam());
        core.emplace(GetParam());
    }

    // The hand-over is off after every boot, so the set-up that start-up does is repeated with it on.
    void UseSystemBus()
    {
        // The option goes in before the test takes over the bus, because the hand-over does not
        // outlast a boot.
        core->Configure({"OPTION SYSTEM I2C GP4, GP5"});
        bus.emplace();
    }

    // Optional, so that no core is built until SetUp has checked the edition. The bus is declared
    // after the core and is therefore destroyed before it.
    std::optional<CoreDriver> core;
    std::optional<ScriptedI2c> bus;
};

// The edition's name becomes the test's suffix, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Chips, I2c, testing::Values("rp2350", "zedu"), [](const auto& info) { return info.param; });

TEST_P(I2c, AProgramWritesAndReadsADevice)
{
    bus.emplace();
    bus->Attach(kEeprom);
    core->Configure({"SETPIN GP2, GP3, I2C2", "I2C2 OPEN 400, 100"});
    // Three bytes go out: register 16, then 0x34 from &H1234, then 7. The data therefore lands in
    // registers 16 and 17, which the read further down returns as 52 and 7.
    EXPECT_EQ(core->Type("I2C2 WRITE &H50, 0, 3, 16, &H1234, 7 : PRINT KX.I2C"), " 0\n");
    EXPECT_EQ(bus->Peek(kEeprom, 16), 0x34) << "the low byte of each value";
    // The stray comma after a%( ) is what makes this line invalid; the next line reads into a
    // dimensioned array without it.
    EXPECT_EQ(core->Type("I2C2 WRITE &H50, 0, 1, 16 : I2C2 READ &H50, 0, 2, a%(), : PRINT a%(0); a%(1)"),
              "Error : Invalid syntax\n");
    EXPECT_EQ(core->Type("DIM a%(1) : I2C2 WRITE &H50, 1, 1, 16 : I2C2 READ &H50, 0, 2, a%() : PRINT a%(0); a%(1)"),
              " 52 7\n");
    // The read is the last transfer, so the newest entry holds the device's answer. I2C2 is bus 1
    // in the log, counted from 0.
    const auto log = bus->TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().bus, 1);
    EXPECT_EQ(log.back().bytes, (Bytes{0x34, 7}));

    EXPECT_EQ(core->Type("I2C2 CHECK &H51 : PRINT KX.I2C"), " 1\n");
    // b$ keeps its length of 3, but "xyz" must be gone, so a program cannot mistake old data for
    // an answer.
    EXPECT_EQ(core->Type("b$ = \"xyz\" : I2C2 READ &H51, 0, 3, b$ : PRINT KX.I2C; LEN(b$); ASC(b$)"), " 1 3 0\n")
        << "a failed read stores zeros";
    // The array has 2000 elements, so its size is not what stops the read.
    EXPECT_EQ(core->Type("DIM c%(1999) : I2C2 READ &H50, 0, 2000, c%() : PRINT KX.I2C; c%(0)"), " 1 0\n")
        << "the hand-over refuses more than 1024 bytes";
}

TEST_P(I2c, StatementsCheckTheirArgumentsFirst)
{
    EXPECT_EQ(core->Type("I2C OPEN 400, 100"), "Error : Pin not set for I2C\n");
    core->Configure({"SETPIN GP2, GP3, I2C2"});
    // The cases share one port and depend on their order. The first three fail to open it, so the
    // fourth still finds it closed; the fifth opens it and is refused only the second time, which
    // leaves it open for the cases and the write that follow.
    const std::pair<const char*, const char*> cases[] = {
        {"I2C2 OPEN 400, 50", "Number out of bounds"},
        {"I2C2 OPEN 200, 100", "Valid speeds 100, 400, 1000"},
        {"I2C2 OPEN 400", "Invalid syntax"},
        {"I2C2 WRITE &H50, 0, 1, 0", "I2C not open"},
        {"I2C2 OPEN 400, 0 : I2C2 OPEN 400, 0", "I2C already OPEN"},
        {"I2C2 CHECK 128", "Invalid I2C address"},
        {"I2C2 WRITE &H50, 4, 1, 0", "Number out of bounds"},
        {"I2C2 WRITE &H50, 0, 257, 0", "257 is invalid (valid is 1 to 256)"},
        {"I2C2 READ &H50, 0, 0, a", "Number out of bounds"},
        {"I2C2 SLAVE READ 10, a$, n", "I2C slave not open"},
        {"I2C2 SLAVE OPEN 9, 1", "Argument count"},
        {"I2C2 RESET", "Unknown command"},
    };
    for (const auto& [line, message] : cases)
        EXPECT_THAT(core->Type(line), HasSubstr(message)) << line;

    EXPECT_EQ(core->Type("I2C2 WRITE &H50, 2, 1, 0 : PRINT KX.I2C"), " 1\n") << "no device behind the bus";
    EXPECT_EQ(core->Type("I2C2 CLOSE : I2C2 OPEN 100, 0"), "Error : Pin not set for I2C2\n") << "CLOSE frees the pins";
}

TEST_P(I2c, ASlaveThatNoMasterAddressesTimesOut)
{
    // The read must empty a$ as well as set n to 0. Time is checked only from below, so a slow PC
    // cannot fail the test. END keeps the program from running into the two interrupt labels.
    EXPECT_EQ(core->Run("SETPIN GP2, GP3, I2C2\n"
                        "I2C2 SLAVE OPEN &H40, tx, rx\n"
                        "t = TIMER : a$ = \"old\" : I2C2 SLAVE READ 10, a$, n\n"
                        "PRINT n; LEN(a$); TIMER - t >= 95\n"
                        "I2C2 SLAVE CLOSE : END\n"
                        "tx: IRETURN\n"
                        "rx: IRETURN\n"),
              " 0 0 1\n");
}

TEST_P(I2c, TheClockRoundTripsALeapDayInBcd)
{
    UseSystemBus();
    bus->Attach(kDs3231);
    EXPECT_EQ(core->Type("I2C CLOSE"), "Error : Allocated to System I2C\n");
    // DATE$ is set to another day between the two RTC statements, so the date printed can only
    // have come from the clock.
    EXPECT_EQ(core->Type("RTC SETTIME 2024, 2, 29, 23, 59, 30 : DATE$ = \"01-01-2000\" : RTC GETTIME : PRINT DATE$"),
              "29-02-2024\n");
    // Register 0 comes first, then seconds, minutes, hours, weekday, day, month and year, with 30
    // seconds sent as 0x30 and not 0x1E.
    EXPECT_THAT(bus->WritesTo(kDs3231), testing::Contains(Bytes{0x00, 0x30, 0x59, 0x23, 0x01, 0x29, 0x02, 0x24}));
    EXPECT_EQ(core->Type("RTC GETREG 6, y : PRINT HEX$(y)"), "24\n");

    core->Configure({"RTC SETTIME \"05/06/24 13:45:30\""});
    // Only hours and minutes are compared, since the seconds may have moved on.
    EXPECT_EQ(core->Type("PRINT DATE$; \" \"; LEFT$(TIME$, 5)"), "05-06-2024 13:45\n");
    // Dates are read day first, so 05-13-2024 fails on its month of 13.
    const std::pair<const char*, const char*> refused[] = {
        {"RTC SETTIME 2024, 13, 1, 0, 0, 0", "13 is invalid (valid is 1 to 12)"},
        {"RTC SETTIME \"05-13-2024 13:45\"", "Date/time format"},
        {"RTC SETTIME \"05-06-2024 1:45\"", "Date/time format"},
        {"RTC SETTIME 1, 2", "Argument count"},
        {"RTC SETREG 256, 0", "256 is invalid"},
        {"RTC NOW", "Unknown command"},
    };
    for (const auto& [line, message] : refused)
        EXPECT_THAT(core->Type(line), HasSubstr(message)) << line;

    // A blank chip reads month 0: December of the year before, not a crash.
    bus->Attach(kDs3231);
    // From register 4 on these are day 1, month 0 and year 25, which come out as December 2024.
    bus->Poke(kDs3231, 4, {0x01, 0x00, 0x25});
    EXPECT_EQ(core->Type("RTC GETTIME : PRINT DATE$"), "01-12-2024\n");
    // Only the month changes: 0x92 is the flag 0x80 over a BCD 12, while the day and year stay as
    // poked before.
    bus->Poke(kDs3231, 5, {0x92});
    EXPECT_EQ(core->Type("RTC GETTIME : PRINT DATE$"), "01-12-2025\n") << "the century flag is ignored";
}

TEST_P(I2c, TheFirstClockThatAnswersIsUsed)
{
    UseSystemBus();
    bus->Attach(kPcf8563);
    core->Configure({"RTC SETTIME 2099, 12, 31, 1, 2, 3"});
    // This chip takes two control bytes before the seconds, and the day before the weekday, the
    // reverse of the DS3231's order.
    EXPECT_THAT(bus->WritesTo(kPcf8563),
                testing::Contains(Bytes{0x00, 0x00, 0x00, 0x03, 0x02, 0x01, 0x31, 0x01, 0x12, 0x99}));
    EXPECT_EQ(core->Type("PRINT DATE$"), "31-12-2099\n") << "the chips keep two digits of the year";

    bus->Detach(kPcf8563);
    EXPECT_EQ(core->Type("RTC GETTIME"), "") << "quiet at the prompt while OPTION RTC is off";
    // The same statement that stays quiet at the prompt is an error inside a program.
    EXPECT_THAT(core->Run("RTC GETTIME\n"), HasSubstr("RTC not responding"));
}

TEST_P(I2c, ANunchuckFollowsTheSlidersAndInterruptsOnAPress)
{
    UseSystemBus();
    EXPECT_EQ(QLN(qln_wii)(2, 128, 128, 512, 512, 512, 0, 0), 0x80 + 256 * 0x03);
    core->Launch(R"(WII NUNCHUCK OPEN OnPress
PRINT "open"; DEVICE(NUNCHUCK JX); DEVICE(NUNCHUCK AZ); DEVICE(NUNCHUCK T)
DO : LOOP UNTIL DEVICE(NUNCHUCK JY) = 11
PRINT DEVICE(NUNCHUCK JX); DEVICE(NUNCHUCK JY); DEVICE(NUNCHUCK C); presses
WII NUNCHUCK CLOSE
SUB OnPress
  presses = presses + 1
  PRINT "press"; DEVICE(NUNCHUCK C); DEVICE(NUNCHUCK Z)
END SUB)");
    EXPECT_EQ(core->WaitFor("\n"), "open 128 512 2753560576\r\n");
    // The last argument is button C. The Y of 10 keeps the program in its loop, which waits for
    // 11, so the press is reported before the program can end.
    QLN(qln_wii)(2, 200, 10, 512, 512, 1023, 0, 1);
    EXPECT_EQ(core->WaitFor("\n"), "press 1 0\r\n");
    // Y reaches 11 and ends the loop; the count printed is still 1.
    QLN(qln_wii)(2, 201, 11, 512, 512, 1023, 0, 0); // the release interrupts nothing
    EXPECT_EQ(core->WaitForPrompt(), " 201 11 0 1\n");

    const std::pair<const char*, const char*> refused[] = {
        {"WII CLASSIC OPEN", "Device connected is a Nunchuck"},
        {"WII NUNCHUCK CLOSE", "Not open"},
        {"PRINT DEVICE(NUNCHUCK JX)", "Not open"},
        {"WII NUNCHUCK", "Invalid syntax"},
    };
    for (const auto& [line, message] : refused)
        EXPECT_THAT(core->Type(line), HasSubstr(message)) << line;
    QLN(qln_wii)(0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_THAT(core->Type("WII NUNCHUCK OPEN"), HasSubstr("Nunchuck not connected")) << "no device at 0x52";
}

TEST_P(I2c, TheMonochromePanelReceivesItsStartUpInOrder)
{
    EXPECT_EQ(core->Type("OPTION LCDPANEL SSD1306I2C, L"), "Error : SYSTEM I2C not configured\n");
    core->Configure({"OPTION SYSTEM I2C GP4, GP5"});
    EXPECT_THAT(core->Type("OPTION LCDPANEL SSD1306I2C32, RP, 11"), HasSubstr("11 is invalid (valid is 0 to 10)"));
    EXPECT_THAT(core->Type("OPTION LCDPANEL SSD1306I2C32, UP"), HasSubstr("Orientation"));
    core->Configure({"OPTION LCDPANEL SSD1306I2C32, RP"});
    // The panel was configured before the test held the bus, so GUI RESET LCDPANEL is needed to
    // send the start-up again where it can be recorded.
    bus.emplace();
    bus->Attach(0x3C);
    // RP turns the 128 x 32 panel on its side, hence 32 across and 128 down.
    EXPECT_EQ(core->Type("GUI RESET LCDPANEL : PRINT KX.HRES; KX.VRES; KX.I2C"), " 32 128 0\n");
    std::vector<uint8_t> commands;
    for (const Bytes& write : bus->WritesTo(0x3C)) {
        // Stops the test before write[1] is read from a shorter write.
        ASSERT_EQ(write.size(), 2u);
        EXPECT_EQ(write[0], 0x00) << "each command on its own";
        commands.push_back(write[1]);
    }
    // The order matters: 0xAE turns the display off first and 0xAF turns it on last. After 0xA8
    // comes the number of rows less one, 0x1F for 32.
    EXPECT_EQ(commands, (Bytes{0xAE, 0xD5, 0xF0, 0xA8, 0x1F, 0xD3, 0x00, 0x40, 0x8D, 0x14, 0x20, 0x00, 0xA1,
                               0xC8, 0xDA, 0x02, 0x81, 0xCF, 0xD9, 0x22, 0xDB, 0x20, 0xA4, 0xA6, 0xAF}));
}

} // namespace
} // namespace test
