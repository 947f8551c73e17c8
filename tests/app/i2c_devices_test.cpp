// The simulated I2C bus as the desktop program serves it to both engines: devices kept in the settings, the core's
// transfers answered and logged, and the character LCD that a backpack or the LCD statements fill.
#include "host/devices/models/char_lcd.h"
#include "host/devices/models/i2c/i2c_bus_log.h"
#include "host/devices/models/i2c/i2c_devices.h"
#include "host/devices/models/modules.h"
#include "host/devices/windows/frontend.h"
#include "tests/app/support/app_test.h"

#include <algorithm>

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

// Exercises the simulated I2C bus from its windows and from BASIC programs on both engines. The
// device list, the bus log and the character LCD are globals of the host that the engines and
// windows share, so the tests read them directly after a run and clear the log first where they
// compare its lines. Devices come from settings written before Start, from the defaults of a fresh
// start, or from the window's Add commands. The two EEPROM tests meet in the settings text: one
// checks what the host saves there, the other has the core read such a text back.
constexpr ui::Window kLcdWindow{ui::HostWindowId::CharacterLcd};

// An EEPROM at &H50 whose first byte is &HCD and whose last is &HAB, then a clock.
std::string SettingsWithEeprom()
{
    // Two hexadecimal digits for each byte, so the first two characters are address 0 and the last
    // two the highest address; F throughout is &HFF in each byte.
    std::string memory(2 * host::kI2cDeviceMemoryBytes, 'F');
    memory.replace(0, 2, "CD");
    memory.replace(memory.size() - 2, 2, "AB");
    // The first number of a Dev line is the kind, counted as the Add commands count them, and the
    // second the address in decimal: 4,80 is an EEPROM at &H50 and 1,104 a clock at &H68.
    return "[Main]\nHardware = CorvalisRP2350\n[WiFiSim]\nSysI2cSda = 4\nSysI2cScl = 5\n"
           "[I2CDevices]\nCount = 2\nDev0 = 4,80,4096,22.50,255,0,19200,20480,0\nMem0 = " +
           memory + "\nDev1 = 1,104,19,22.50,255,0,19200,20480,0\n";
}

std::vector<std::string> BusLogWithoutTimes()
{
    std::vector<std::string> lines;
    for (const std::string& line : host::g_I2cBusLog.lines)
        lines.push_back(line.substr(line.find("  ") + 2));
    return lines;
}

// What the program printed, without the host's own notes.
std::string Printed(const std::string& console)
{
    std::string printed;
    size_t start = 0;
    // Takes only rows that end in a line break, so a prompt left open at the end is dropped, as
    // are empty rows.
    for (size_t end; (end = console.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string row = console.substr(start, end - start);
        if (!row.empty() && !row.starts_with("[Quillon]"))
            printed += row + '\n';
    }
    return printed;
}

class I2cBus : public test::AppTest {};

constexpr ui::Window kDevicesWindow{ui::HostWindowId::I2cDevices};
constexpr ui::List kDeviceList{kDevicesWindow, 50};
constexpr ui::Button kRemove{kDevicesWindow, 52};
constexpr ui::Label kDetails{kDevicesWindow, 53};
constexpr ui::TextField kTemperature{kDevicesWindow, 55};
constexpr ui::List kRegisters{kDevicesWindow, 69};

TEST_F(I2cBus, TheWindowAddsChecksAndRemovesDevicesAndSetsWhatTheirSensorsRead)
{
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    ui::RunCommand(ui::Command::ViewI2cDevices);
    Settle();
    ASSERT_TRUE(kDevicesWindow.IsShown());
    ASSERT_EQ(kDeviceList.RowCount(), 2);
    EXPECT_THAT(ui::robot::FindClippedGadgets(kDevicesWindow), testing::IsEmpty());

    // Gives the text of the dialog that followed the question for the address, or an empty string
    // if the address was accepted. The old dialogs are cleared first, since the count decides
    // which of the two it was.
    const auto add = [this](int kind, std::string address) {
        dialogs.clear();
        Answer(std::move(address));
        ui::RunCommand(ui::Command::FirstI2cDeviceKind + (kind - 1));
        Settle();
        return dialogs.size() > 1 ? dialogs.back().text : "";
    };
    EXPECT_EQ(add(3, "7"), "The address must be between &H08 and &H77.");
    // Bare digits are read as hexadecimal: 68 meets the clock at &H68, where decimal 68 would have
    // been &H44.
    EXPECT_EQ(add(1, "68"), "There is already a device at &H68.");
    EXPECT_EQ(add(4, "&H50"), "");
    // Row 2 follows the two default devices, which also shows that the refused additions left no
    // row behind.
    EXPECT_EQ(kDeviceList.Cell(2, 1), "24C32 EEPROM");
    EXPECT_EQ(kRegisters.RowCount(), 4096);
    EXPECT_EQ(kRegisters.Cell(4095, 0), "Byte &HFFF");

    Select(kDeviceList, 1);
    kTemperature.SetText("");
    // A decimal comma is accepted like a point.
    Type(kTemperature, "30,5\n");
    EXPECT_EQ(host::g_I2cDevices.devices[1].temperature, 30.5);
    EXPECT_EQ(Status(), "LM75 temperature at &H48 now reads 30.50 C");
    kTemperature.SetText("");
    Type(kTemperature, "200\n");
    // 200 is beyond the sensor's range, so the field is rewritten with the limit that was stored.
    EXPECT_EQ(kTemperature.Text(), "125.00");
    // The details text catches up a little after the field, so it has to be waited for.
    ASSERT_TRUE(RunUntil([] { return kDetails.Text() == "LM75 temperature at &H48   -   reading 125.0 C"; }));

    Select(kDeviceList, 2);
    Click(kRemove);
    // The selection moves to the row that is now last, which lets the next two clicks empty the
    // list without selecting again.
    EXPECT_EQ(kDeviceList.Selected(), 1) << "the new last one";
    Click(kRemove);
    Click(kRemove);
    EXPECT_EQ(kDeviceList.RowCount(), 0);
    EXPECT_EQ(kDetails.Text(), "No device selected: use Add to put one on the bus");
}

// The host half of keeping an EEPROM across a restart of Quillon; the core half reads it back below.
TEST_F(I2cBus, AnEepromAddedInTheWindowKeepsWhatTheHostWroteAcrossItsEnd)
{
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    Answer("0x50");
    ui::RunCommand(ui::Command::FirstI2cDeviceKind + 3);
    Settle();
    // The index matters below: the device's memory is saved under the key with the same number,
    // Mem2.
    ASSERT_EQ(host::FindI2cDevice(0x50), 2) << "after the default clock and thermometer";

    // The first two bytes are the memory address, high byte first: &H0FFF, the last one. So &H12
    // lands there, and &H34 goes on to address 0; the saved text must therefore begin with 34 and
    // end with 12.
    RunOnHost("I2C OPEN 100 : I2C WRITE &H50, 0, 4, &H0F, &HFF, &H12, &H34\n");
    const std::string settings = Quit();
    const size_t memory = settings.find("Mem2 = ");
    ASSERT_NE(memory, std::string::npos) << settings;
    // 7 is the length of "Mem2 = ".
    const std::string bytes = settings.substr(memory + 7, 2 * host::kI2cDeviceMemoryBytes);
    EXPECT_EQ(bytes.substr(0, 2), "34");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "12");
    EXPECT_EQ(bytes.substr(2, 8), "FFFFFFFF");
}

TEST_F(I2cBus, TheCoreReadsTheStoredEepromAcrossItsLastAddressOnEitherController)
{
    SKIP_WITHOUT_EDITION("rp2350");
    WriteSettings(SettingsWithEeprom());
    Start();
    host::g_I2cBusLog.lines.clear();
    // The write of two bytes only sets the EEPROM's address to &H0FFF. The read then gives &HAB
    // from the last byte and &HCD from address 0. KX.I2C is 0 after a transfer that was answered
    // and 1 after the check of &H51, where no device is.
    EXPECT_EQ(Printed(RunOnCore("DIM a%(1)\n"
                                "SETPIN GP2, GP3, I2C2 : I2C2 OPEN 400, 100\n"
                                "I2C2 WRITE &H50, 0, 2, &H0F, &HFF\n"
                                "I2C2 READ &H50, 0, 2, a%()\n"
                                "PRINT HEX$(a%(0)); \" \"; HEX$(a%(1)); KX.I2C\n"
                                "I2C2 CHECK &H51 : PRINT KX.I2C\n")),
              "AB CD 0\n 1\n");
    const std::vector<std::string> log = BusLogWithoutTimes();
    EXPECT_THAT(log, Contains("I2C2:  START  &H50 W  ACK  0F FF  STOP"));
    EXPECT_THAT(log, Contains("I2C2:  START  &H50 R  ACK  AB CD  STOP"));
    EXPECT_THAT(log, Contains("I2C2:  START  &H51 R  NACK (no device)  STOP"));
}

TEST_F(I2cBus, ABackpackLcdOnTheCoreOpensTheLcdWindowAndEveryByteIsLogged)
{
    SKIP_WITHOUT_EDITION("rp2350");
    // These settings hold no device at &H27, so each byte goes unacknowledged, yet the display
    // must still be filled from what was sent.
    WriteSettings(SettingsWithEeprom());
    Start();
    host::g_I2cBusLog.lines.clear();
    RunOnCore("I2CLCD INIT &H27\nI2CLCD 1, C16, \"Hello\"\nI2CLCD 2, 1, \"Core\"\nPAUSE 200\n");
    EXPECT_EQ(host::g_CharLcd.kind, "I2CLCD");
    // "Hello" leaves 11 of the 16 columns free: 5 go before it and 6 after.
    EXPECT_EQ(host::g_CharLcd.lines[0], "     Hello      ") << "the firmware writes the whole centred field";
    EXPECT_EQ(host::g_CharLcd.lines[1], "Core");
    ASSERT_TRUE(RunUntil([] { return kLcdWindow.IsShown(); }));
    EXPECT_THAT(kLcdWindow.Title(), HasSubstr("Character LCD"));
    EXPECT_THAT(ui::robot::FindClippedGadgets(kLcdWindow), testing::IsEmpty());

    const std::vector<std::string> log = BusLogWithoutTimes();
    const auto to_backpack = std::ranges::count_if(
        log, [](const std::string& line) { return line.starts_with("I2C:  START  &H27 W  NACK (no device)"); });
    EXPECT_EQ(to_backpack, std::ssize(log)) << "one line for each byte, none acknowledged";
    // The two texts come to 20 characters, the padding included; more than 60 lines shows that the
    // single bytes are logged, not one line for each character.
    EXPECT_GT(to_backpack, 60);
}

TEST_F(I2cBus, AnLcdOnTheCoresPinsFillsTheSameWindow)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    RunOnCore("LCD INIT GP8, GP9, GP10, GP11, GP12, GP13\nLCD 2, 3, \"Pins\"\nPAUSE 100\n");
    EXPECT_EQ(host::g_CharLcd.kind, "LCD");
    // Text at column 3 leaves two blanks before it, and nothing is padded after it.
    EXPECT_EQ(host::g_CharLcd.lines[1], "  Pins");
    ASSERT_TRUE(RunUntil([] { return kLcdWindow.IsShown(); }));
}

TEST_F(I2cBus, TheMasterWindowWritesToASlaveProgramAndAsksItForBytes)
{
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    // Set before the program opens its slave, so that the window for the master comes up by itself
    // during the run.
    host::g_ModuleShown[host::Module::I2cMaster] = true;
    StartOnHost("I2C SLAVE OPEN &H33, Send, Receive\n"
                "DO : PAUSE 1 : LOOP\n"
                "SUB Receive\n"
                "  DIM b(7) : I2C SLAVE READ 8, b(), n : PRINT \"got\"; n; b(2)\n"
                "END SUB\n"
                "SUB Send\n"
                "  I2C SLAVE WRITE 1, 99\n"
                "END SUB\n");
    static constexpr ui::Window kMaster{ui::HostWindowId::I2cMaster};
    ASSERT_TRUE(RunUntil([] { return kMaster.IsShown(); }));
    EXPECT_THAT(ui::robot::FindClippedGadgets(kMaster), testing::IsEmpty());
    EXPECT_THAT((ui::Label{ui::HostWindowId::I2cMaster, 372}).Text(),
                testing::StartsWith("The program is I2C slave &H33."));
    ui::TextField{ui::HostWindowId::I2cMaster, 373}.SetText("");
    Type(ui::TextField{ui::HostWindowId::I2cMaster, 373}, "4 5 0x10");
    Click(ui::Button{ui::HostWindowId::I2cMaster, 374});
    // Plain numbers are decimal here and 0x marks hexadecimal, so three bytes arrive and b(2) is
    // 16.
    ASSERT_TRUE(RunUntilConsoleShows("got 3 16"));
    Click(ui::Button{ui::HostWindowId::I2cMaster, 376});
    const ui::List log{ui::HostWindowId::I2cMaster, 377};
    // The program answers a request for 4 bytes with just one, 99, which the log shows as 63 in
    // hexadecimal. The answer comes from the program's Send, so the line appears only once that
    // has run.
    ASSERT_TRUE(RunUntil([&] { return log.RowCount() > 0 && log.Cell(log.RowCount() - 1, 0).ends_with("Zedu sent 63"); }));
    EXPECT_THAT(log.Cell(1, 0), testing::EndsWith("Master wrote 04 05 10"));
    EXPECT_THAT(log.Cell(2, 0), testing::EndsWith("Master asks for 4 byte(s)"));
    ui::RunCommand(ui::Command::Stop);
    ASSERT_TRUE(RunUntilStopped());
}

// A clock program: RTC sets the chip, I2C reads it back, the LCD shows it. Only the I2C statements reach the monitor.
TEST_F(I2cBus, AClockProgramOnTheHostRollsIntoMarchOnTheLcd)
{
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    host::g_I2cBusLog.lines.clear();
    // 2024 is a leap year, so two seconds after this time it is 1 March. Register 0 onwards holds
    // seconds, minutes, hours, weekday, day, month and year in BCD, which is why HEX$ prints the
    // right digits. The loop tests the month after writing the LCD, so the first reading in March
    // is still shown.
    RunOnHost("RTC SETTIME 24, 2, 29, 23, 59, 58\n"
              "I2CLCD INIT &H27\n"
              "I2C OPEN 100\n"
              "DIM t%(6)\n"
              "DO\n"
              "  I2C WRITE &H68, 0, 1, 0 : I2C READ &H68, 0, 7, t%()\n"
              "  d$ = HEX$(t%(4), 2) + \"/\" + HEX$(t%(5), 2) + \"/\" + HEX$(t%(6), 2)\n"
              "  I2CLCD 1, C16, d$ : I2CLCD 2, C16, HEX$(t%(2), 2) + \":\" + HEX$(t%(1), 2) + \":\" + HEX$(t%(0), 2)\n"
              "LOOP UNTIL t%(5) = 3\n");
    // Eight characters centred in 16 have four blanks before them; the host leaves out the blanks
    // after the text, which the core's firmware writes.
    EXPECT_EQ(host::g_CharLcd.lines[0], "    01/03/24");
    EXPECT_EQ(host::g_CharLcd.lines[1], "    00:00:00");
    ASSERT_TRUE(RunUntil([] { return kLcdWindow.IsShown(); }));
    const std::vector<std::string> log = BusLogWithoutTimes();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "I2C:  START  &H68 W  ACK  00  STOP") << "RTC SETTIME made no line";
    // On the host I2CLCD fills the display without any bus transfer, unlike on the core, where
    // each of its bytes makes a line.
    EXPECT_THAT(log, Not(Contains(HasSubstr("&H27"))));
}

} // namespace
