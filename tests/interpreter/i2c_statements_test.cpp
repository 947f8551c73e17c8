// What the host interpreter's bus and display statements leave in the device models that the windows show: the bus
// monitor, the clock chip, the character LCD and the I2C master window's slave.

#include "common/text/split.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/char_lcd.h"
#include "host/devices/models/i2c/i2c_bus_log.h"
#include "host/devices/models/i2c/i2c_devices.h"
#include "host/interpreter/hardware/buses/i2c_statements.h"
#include "tests/support/host/headless_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace host {
namespace {

using testing::EndsWith;

// Runs small programs through a HeadlessHost, then compares their output, the status line and the
// global device models with fixed text. The bus log, the device list and the board options are
// shared globals, so a test that needs them in a certain state sets that up after building its
// host and before the run. Log lines start with a time, which the helper here cuts off after the
// first double space, so that the rest can be compared exactly.
std::vector<std::string> BusLogWithoutTimes()
{
    std::vector<std::string> lines;
    for (const std::string& line : g_I2cBusLog.lines)
        lines.push_back(line.substr(line.find("  ") + 2));
    return lines;
}

TEST(I2cStatements, EveryMasterTransferIsLoggedButTheRtcStatementsAreNot)
{
    test::HeadlessHost host;
    g_I2cBusLog.lines.clear();
    host.Run(R"(RTC SETTIME 24, 2, 29, 23, 59, 58 : RTC GETREG 0, s : RTC SETREG 7, 1
        I2C OPEN 100
        I2C WRITE &H68, 0, 1, 0
        I2C READ &H50, 0, 1, x
        I2C CHECK &H48
        I2C2 OPEN 100 : I2C2 WRITE &H48, 0, 2, 1, &H60)");
    // A read that no device answers is logged as a NACK but does not stop the program, so the I2C2
    // statements after it still run.
    EXPECT_EQ(host.status.find("Error"), std::string::npos) << host.status;
    // One line for each WRITE, READ and CHECK; the three RTC statements and the two OPENs add
    // none. CHECK sends the address without data, which leaves three spaces before STOP. For the
    // last line, the count 2 takes the bytes 1 and &H60, logged as 01 60.
    const std::vector<std::string> expected = {
        "I2C:  START  &H68 W  ACK  00  STOP",
        "I2C:  START  &H50 R  NACK (no device)  STOP",
        "I2C:  START  &H48 W  ACK   STOP",
        "I2C2:  START  &H48 W  ACK  01 60  STOP",
    };
    EXPECT_EQ(BusLogWithoutTimes(), expected);
}

TEST(I2cStatements, TheClockRollsOverIntoMarchAndShowsItInItsRegisters)
{
    test::HeadlessHost host;
    // Each pass writes 4 to set the clock's register pointer, then reads three registers from
    // there: date, month and year. They are in BCD, so the 29th reads as &H29 and HEX$ prints the
    // digits as a calendar would. 2024 is a leap year, so the second after 29 February 23:59:59 is
    // 1 March: 1 3 24.
    EXPECT_EQ(host.Run(R"(RTC SETTIME 24, 2, 29, 23, 59, 59
        I2C OPEN 100 : DIM t%(2)
        DO : I2C WRITE &H68, 0, 1, 4 : I2C READ &H68, 0, 3, t%() : LOOP UNTIL t%(0) <> &H29
        PRINT HEX$(t%(0)); " "; HEX$(t%(1)); " "; HEX$(t%(2)))"),
              "1 3 24\n");
}

TEST(I2cStatements, AClockIsAddedOnceWhereThereIsNoneAndRefusedWhereItCannotGo)
{
    test::HeadlessHost host;
    g_I2cDevices.count = 0;
    host.Run("RTC SETTIME 25, 1, 1, 0, 0 : RTC GETTIME : RTC SETTIME 25, 1, 1, 0, 0");
    // Three statements need a clock, but the message appears once: the first adds the device and
    // the later ones find it.
    EXPECT_EQ(host.Output(), "(Quillon added a DS3231 clock at &H68 - see View > I2C Devices)\n");
    ASSERT_EQ(g_I2cDevices.count, 1);
    EXPECT_EQ(g_I2cDevices.devices[0].kind, I2cDeviceKind::Ds3231);

    g_I2cDevices.count = 0;
    // The address differs from the usual &H68, so this passes only if the clock is looked up by
    // its kind.
    AddI2cDevice(I2cDeviceKind::Ds3231, 0x69, kDs3231Registers);
    host.Run("RTC SETREG 8, 5");
    EXPECT_EQ(g_I2cDevices.devices[0].memory[8], 5) << "a clock at another address is used as it is";

    g_I2cDevices.count = 0;
    // Another kind of device now holds &H68, so no clock can be added there and the statement has
    // to fail.
    AddI2cDevice(I2cDeviceKind::Generic, 0x68, 4);
    host.Run("RTC GETTIME");
    EXPECT_EQ(host.status, "Error in line 1: RTC: no DS3231 on the I2C bus (add one in the I2C Devices window)");
}

TEST(I2cStatements, ListSystemI2cNeedsTheSystemBusAndShowsWhatAnswers)
{
    test::HeadlessHost host;
    host.Run("LIST SYSTEM I2C");
    EXPECT_EQ(host.status, "Error in line 1: System I2c not defined");
    g_BoardOptions.sys_i2c_sda = 4;
    g_BoardOptions.sys_i2c_scl = 5;
    const std::vector<std::string> rows = common::Split(host.Run("LIST SYSTEM I2C : PRINT KX.I2C"), '\n');
    // The header, eight rows of sixteen addresses, the printed KX.I2C and the empty piece after
    // the last newline make 11. An address stands in row 1 + address / 16: &H48 in row 5, &H68 in
    // row 7.
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[0], " HEX  0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F");
    EXPECT_EQ(rows[1], " 00: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- ");
    EXPECT_EQ(rows[5], " 40: -- -- -- -- -- -- -- -- 48 -- -- -- -- -- -- -- ");
    EXPECT_EQ(rows[7], " 60: -- -- -- -- -- -- -- -- 68 -- -- -- -- -- -- -- ");
    EXPECT_EQ(rows[9], " 1") << "the last probe, of &H7F, found nothing";
}

TEST(I2cStatements, TheSlaveHearsTheMasterWindowThroughItsInterrupts)
{
    test::HeadlessHost host;
    int turns = 0;
    // Turns count from the moment the slave is open. The write comes on the first and the read on
    // the fortieth, which gives the Receive routine time to finish before Send is wanted.
    host.on_events = [&] {
        if (!g_I2cSlave.open)
            return;
        if (++turns == 1)
            WriteToI2cSlave("1 2,&H10 0x20");
        else if (turns == 40)
            ReadFromI2cSlave(0);
    };
    // Each routine raises done once, so the loop ends after both have run. Receive asks for up to
    // 8 bytes and gets n = 4; b(3) is the 0x20 from the window, printed as 32. The window's text
    // mixes decimal, &H and 0x numbers, parted by spaces or a comma.
    EXPECT_EQ(host.Run(R"(I2C SLAVE OPEN &H20, Send, Receive
        DO WHILE done < 2 : PAUSE 1 : LOOP
        I2C SLAVE CLOSE
        SUB Receive
          DIM b(7) : I2C SLAVE READ 8, b(), n : PRINT n; b(0); b(3) : INC done
        END SUB
        SUB Send
          I2C SLAVE WRITE 2, 7, 9 : INC done
        END SUB)"),
              " 4 1 32\n");
    std::vector<std::string> log;
    for (const std::string& line : g_I2cSlave.log)
        log.push_back(line.substr(line.find("  ") + 2));
    // The master asks for one byte, yet the log shows both bytes that the program offered.
    const std::vector<std::string> expected = {"I2C SLAVE OPEN &H20", "Master wrote 01 02 10 20",
                                               "Master asks for 1 byte(s)", "Zedu sent 07 09", "I2C SLAVE CLOSE"};
    EXPECT_EQ(log, expected);
    WriteToI2cSlave("5");
    EXPECT_THAT(g_I2cSlave.log.back(), EndsWith("The program has no I2C SLAVE OPEN"));
}

struct LcdCase {
    const char* program;
    std::vector<std::string> lines;
    int lines_in_use;
    int columns;
};

TEST(I2cStatements, LcdTextLandsWhereTheDisplayWouldShowIt)
{
    const LcdCase kCases[] = {
        {"LCD 1, C16, \"ab\"", {"       ab"}, 2, 16},
        {"LCD 1, C16, \"abcdefghijklmnopqrst\"", {"abcdefghijklmnopqrst"}, 2, 20},
        {"LCD 3, 1, \"x\"", {"", "", "x"}, 4, 20},
        {"LCD CMD &HC0 : LCD DATA 65", {"", "A"}, 2, 16},
        {"LCD CMD &H94 : LCD DATA 66", {"", "", "B"}, 4, 20},
        {"LCD CMD &H40 : LCD DATA 1, 2, 3 : LCD CMD &H80 : LCD DATA 67", {"C"}, 2, 16},
        {"LCD 1, 1, 3.5", {" 3.5"}, 2, 16},
        {"LCD 2, 3, \"hello\" : LCD 2, 4, \"EL\"", {"", "  hELlo"}, 2, 16},
        {"LCD 1, 1, \"gone\" : LCD CMD 1", {}, 2, 16},
        {"LCD 1, 99999999999, \"far\"", {std::string(40, ' ')}, 2, 40},
    };
    for (const LcdCase& lcd : kCases) {
        test::HeadlessHost host;
        host.Run("I2CLCD INIT &H27, anything\n" + std::string(lcd.program));
        std::vector<std::string> shown(g_CharLcd.lines.begin(), g_CharLcd.lines.end());
        std::vector<std::string> expected = lcd.lines;
        // Padding to the full number of lines makes text on a line that should be empty fail the
        // comparison too.
        expected.resize(kCharLcdMaxLines);
        EXPECT_EQ(shown, expected) << lcd.program;
        EXPECT_EQ(g_CharLcd.lines_in_use, lcd.lines_in_use) << lcd.program;
        EXPECT_EQ(g_CharLcd.columns, lcd.columns) << lcd.program;
        EXPECT_EQ(g_CharLcd.kind, "I2CLCD");
    }
}

TEST(I2cStatements, LcdCursorAndBacklightFollowTheirWordsAndNumbers)
{
    test::HeadlessHost host;
    host.Run("LCD INIT GP0, GP1, GP2, GP3, GP4, GP5 : LCD CURSOR ON, BLINK : LCD BACKLIGHT OFF");
    EXPECT_EQ(g_CharLcd.cursor_style, 3);
    EXPECT_FALSE(g_CharLcd.backlight);
    EXPECT_EQ(g_CharLcd.kind, "LCD");
    // No second LCD INIT: the display stays set up from the run before. &H0C is display on with
    // the cursor off, and &H0E below adds the cursor without blinking.
    host.Run("LCD CMD &H0C : LCD BACKLIGHT 5");
    EXPECT_EQ(g_CharLcd.cursor_style, 0);
    EXPECT_TRUE(g_CharLcd.backlight);
    // The statement counts columns from 1 and the model from 0: column 2 is index 1, and two
    // characters move the cursor to 3.
    host.Run("LCD CMD &H0E : LCD 1, 2, \"ab\"");
    EXPECT_EQ(g_CharLcd.cursor_style, 1);
    EXPECT_EQ(g_CharLcd.cursor_column, 3) << "after the last character written";
}

} // namespace
} // namespace host
