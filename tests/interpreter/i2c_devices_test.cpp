// The chips of the simulated I2C bus, as any master sees them byte by byte, and their stored form.

#include "common/time/calendar.h"
#include "host/devices/models/char_lcd.h"
#include "host/devices/models/i2c/i2c_bus_log.h"
#include "host/devices/models/i2c/i2c_devices.h"
#include "host/devices/models/i2c/lcd_backpack.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <map>

namespace host {
namespace {

using Bytes = std::vector<uint8_t>;

// Drives the simulated I2C chips as a bus master would and then looks into their records. SetUp
// empties the shared registry before each test, Add puts a chip on the bus, and Read and Write
// address it by number and fail the test when nothing answers. For chips with registers or memory,
// a write begins with the register or memory address, and a later read carries on from the pointer
// this left. The later tests cover the stored form, the number formats, the bus monitor and the
// decoder for LCD backpacks.
class I2cDevices : public testing::Test {
protected:
    void SetUp() override { g_I2cDevices.count = 0; }

    // The result is dereferenced unchecked, so a test may add only what AddI2cDevice accepts. The
    // register count matters for generic devices; an EEPROM has its 4096 bytes even with the
    // default of 16.
    I2cDeviceRecord& Add(I2cDeviceKind kind, int64_t address, int64_t registers = 16)
    {
        return *AddI2cDevice(kind, address, registers);
    }

    static Bytes Read(int64_t address, int64_t count)
    {
        Bytes bytes;
        // A fatal ASSERT cannot be used in a function that returns a value, so after a failed read
        // the test goes on with whatever bytes holds.
        EXPECT_TRUE(ReadI2cDeviceBytes(address, count, bytes));
        return bytes;
    }

    static void Write(int64_t address, const Bytes& bytes) { EXPECT_TRUE(WriteI2cDeviceBytes(address, bytes)); }
};

TEST_F(I2cDevices, TheDefaultBusHoldsAClockAndAThermometer)
{
    InitDefaultI2cDevices();
    ASSERT_EQ(g_I2cDevices.count, 2);
    EXPECT_EQ(g_I2cDevices.devices[0].kind, I2cDeviceKind::Ds3231);
    EXPECT_EQ(g_I2cDevices.devices[0].memory[14], 0x1C);
    Write(0x48, {0});
    // The first byte holds whole degrees, 0x16 = 22, and the top bit of the second adds a half.
    EXPECT_EQ(Read(0x48, 2), (Bytes{0x16, 0x80})) << "22.5 C";
    // The vector starts with a byte in it to show that a failed read clears its output.
    Bytes none = {1};
    EXPECT_FALSE(ReadI2cDeviceBytes(0x50, 2, none));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(WriteI2cDeviceBytes(0x50, Bytes{1}));
}

TEST_F(I2cDevices, TheClockRunsFromWhatWasWrittenAndWrapsItsPointer)
{
    I2cDeviceRecord& clock = Add(I2cDeviceKind::Ds3231, 0x68, kDs3231Registers);
    // The leading 0 selects the seconds register; 45, 30 and 12 follow as seconds, minutes and
    // hours, each with one decimal digit to a nibble.
    Write(0x68, {0x00, 0x45, 0x30, 0x12});
    const common::CivilTime set = common::CivilFromEpoch(GetRtcTime(clock));
    EXPECT_EQ(set.hour * 3600 + set.minute * 60 + set.second, 12 * 3600 + 30 * 60 + 45);

    Write(0x68, {0});
    // The seconds in time[0] are left unchecked because the clock keeps running between the write
    // and the read.
    const Bytes time = Read(0x68, 7);
    EXPECT_EQ(time[2], 0x12);
    EXPECT_EQ(time[1], 0x30);
    EXPECT_GE(time[3], 1);
    EXPECT_LE(time[3], 7);

    // The registers run from 0 to 18, so a pointer of 19 becomes 0. Below, two reads from 18 take
    // registers 18 and 0 and leave the pointer at 1.
    Write(0x68, {19});
    EXPECT_EQ(clock.pointer, 0);
    Write(0x68, {18});
    Read(0x68, 2);
    EXPECT_EQ(clock.pointer, 1) << "reading past register 18 wraps to register 0";
}

// A month is written after its day, in one transfer: the day must not be judged against the month before.
TEST_F(I2cDevices, ADayThatTheOldMonthLacksSurvivesUntilItsMonthFollows)
{
    I2cDeviceRecord& clock = Add(I2cDeviceKind::Ds3231, 0x68, kDs3231Registers);
    // After the register number come seconds, minutes, hours, weekday, day, month and year. The
    // next write starts at register 4, the day, and so leaves the time alone.
    Write(0x68, {0x00, 0x00, 0x00, 0x10, 0x01, 0x28, 0x02, 0x25}); // 28/02/2025 10:00:00
    Write(0x68, {0x04, 0x31, 0x03, 0x25});                         // 31/03/2025
    const common::CivilTime set = common::CivilFromEpoch(GetRtcTime(clock));
    EXPECT_EQ(set.day, 31);
    EXPECT_EQ(set.month, 3);
    EXPECT_EQ(set.year, 2025);

    // The offset is compared because the time itself moves on while the test runs.
    const int64_t offset = clock.clock_offset;
    Write(0x68, {0x05, 0x02}); // 31 February: the clock goes on as it was
    EXPECT_EQ(clock.clock_offset, offset);
}

TEST_F(I2cDevices, TemperaturesAreEncodedAsEachChipHasThem)
{
    I2cDeviceRecord& clock = Add(I2cDeviceKind::Ds3231, 0x68, kDs3231Registers);
    clock.temperature = -0.25;
    // The registers are filled from the record's fields, so they have to be refreshed before
    // memory is looked at. The value is in quarter degrees, left-aligned in two bytes: -0.25 is -1
    // quarter, all ten bits set, which gives FF C0.
    RefreshRtcRegisters(clock);
    EXPECT_EQ(clock.memory[17], 0xFF);
    EXPECT_EQ(clock.memory[18], 0xC0);

    I2cDeviceRecord& sensor = Add(I2cDeviceKind::Lm75, 0x48);
    sensor.temperature = -55;
    // The high byte is a signed number of degrees: 0xC9 is 201, and 201 - 256 = -55.
    EXPECT_EQ(ReadI2cDeviceRegister(sensor, 0), 0xC900);
    // A direct register write does set the temperature, 0x19 being 25, whereas the same register
    // is read-only to a master on the bus.
    WriteI2cDeviceRegister(sensor, 0, 0x1900);
    EXPECT_EQ(sensor.temperature, 25);
}

TEST_F(I2cDevices, TheThermometersPointerSelectsARegisterAndNeverMoves)
{
    I2cDeviceRecord& sensor = Add(I2cDeviceKind::Lm75, 0x48);
    Write(0x48, {0x01, 0x60});
    EXPECT_EQ(sensor.lm75_config, 0x60);
    Write(0x48, {0x01, 0x10, 0x20});
    EXPECT_EQ(sensor.lm75_config, 0x20) << "each further byte replaces it";
    Write(0x48, {0x02, 0x4B, 0x00});
    EXPECT_EQ(sensor.lm75_thyst, 0x4B00);
    // The pointer stays on register 2, so a read of four bytes gives its two bytes twice.
    EXPECT_EQ(Read(0x48, 4), (Bytes{0x4B, 0x00, 0x4B, 0x00}));
    Write(0x48, {0x00, 0x7F});
    EXPECT_EQ(sensor.temperature, 22.5) << "the temperature is read-only";
}

TEST_F(I2cDevices, TheExpanderReadsItsPinsAndItsLatch)
{
    I2cDeviceRecord& expander = Add(I2cDeviceKind::Pcf8574, 0x20);
    expander.input_pins = 0xF0;
    expander.output_latch = 0x3C;
    // A pin reads high only where the input and the latch are both high: 0xF0 and 0x3C share 0x30.
    EXPECT_EQ(Read(0x20, 1), (Bytes{0x30}));
    // This chip has no register number; each byte goes straight to the latch, and the last one
    // stays.
    Write(0x20, {0x12, 0x34});
    EXPECT_EQ(expander.output_latch, 0x34);
}

TEST_F(I2cDevices, TheEepromAndTheGenericDeviceWrapTheirPointers)
{
    I2cDeviceRecord& eeprom = Add(I2cDeviceKind::Eeprom24c32, 0x50);
    EXPECT_EQ(eeprom.memory[123], 0xFF);
    Write(0x50, {0xF1, 0x23});
    EXPECT_EQ(eeprom.pointer, 0x123) << "the high nibble F is dropped";
    // Two address bytes come first, then the data: 1 lands in the last byte, 0xFFF, and 2 and 3
    // wrap round to 0 and 1.
    Write(0x50, {0x0F, 0xFF, 1, 2, 3});
    EXPECT_EQ(eeprom.memory[0xFFF], 1);
    EXPECT_EQ(eeprom.memory[0], 2);
    // A write of the address alone moves the pointer and stores nothing, which is how a master
    // chooses where to read.
    Write(0x50, {0x0F, 0xFF});
    EXPECT_EQ(Read(0x50, 3), (Bytes{1, 2, 3}));

    I2cDeviceRecord& generic = Add(I2cDeviceKind::Generic, 0x40, 16);
    Write(0x40, {20});
    // The pointer wraps at the device's own size: 20 - 16 = 4.
    EXPECT_EQ(generic.pointer, 4);
    EXPECT_EQ(GetI2cRegisterName(generic, 10), "Register &H0A");
    EXPECT_EQ(GetI2cRegisterName(eeprom, 0xABC), "Byte &HABC");
}

TEST_F(I2cDevices, TheRegistryIsStoredAndReadBackWithTheMemoryOfEepromsAndGenericDevices)
{
    I2cDeviceRecord& sensor = Add(I2cDeviceKind::Lm75, 0x48, 4);
    sensor.temperature = 22.5;
    I2cDeviceRecord& eeprom = Add(I2cDeviceKind::Eeprom24c32, 0x50);
    eeprom.memory[0xFFF] = 0x12;
    eeprom.memory[0] = 0x34;
    Add(I2cDeviceKind::Generic, 0x41, 3).memory = {1, 2, 3};

    // The transparent std::less<> lets the loader look keys up by string_view without building a
    // string.
    std::map<std::string, std::string, std::less<>> keys;
    SaveI2cDevices([&](std::string_view key, std::string_view text) { keys[std::string(key)] = text; });
    EXPECT_EQ(keys["Count"], "3");
    // The fields are decimal: 72 is address 0x48, and 19200 is the 0x4B00 of the lower threshold.
    EXPECT_EQ(keys["Dev0"], "2,72,4,22.50,255,0,19200,20480,0");
    EXPECT_FALSE(keys.contains("Mem0"));
    // Two hexadecimal digits for each of 4096 bytes; the last and first bytes were set above to
    // show that neither end is cut off.
    EXPECT_EQ(keys["Mem1"].size(), 8192u);
    EXPECT_EQ(keys["Mem2"], "010203");

    g_I2cDevices.count = 0;
    LoadI2cDevices([&](std::string_view key) -> std::optional<std::string> {
        const auto found = keys.find(key);
        return found == keys.end() ? std::nullopt : std::optional(found->second);
    });
    ASSERT_EQ(g_I2cDevices.count, 3);
    EXPECT_EQ(g_I2cDevices.devices[1].memory[0xFFF], 0x12);
    EXPECT_EQ(g_I2cDevices.devices[1].memory[0], 0x34);
    EXPECT_EQ(g_I2cDevices.devices[2].memory[2], 3);
    EXPECT_EQ(g_I2cDevices.devices[0].temperature, 22.5);
}

TEST_F(I2cDevices, LoadingSkipsEmptyEntriesAndOddDigitsAndKnowsAnEmptyBusFromNone)
{
    // Dev0 stops after three fields, so a short entry must still load. Dev1 is empty and skipped,
    // which moves Dev2 up to index 1, yet it still takes its memory from Mem2.
    const std::map<std::string, std::string, std::less<>> keys = {
        {"Count", "3"}, {"Dev0", "4,80,4096"}, {"Mem0", "ABC"}, {"Dev1", ""}, {"Dev2", "5,65,2,1.5"}, {"Mem2", "0708"}};
    const auto read = [&](std::string_view key) -> std::optional<std::string> {
        const auto found = keys.find(key);
        return found == keys.end() ? std::nullopt : std::optional(found->second);
    };
    LoadI2cDevices(read);
    ASSERT_EQ(g_I2cDevices.count, 2);
    EXPECT_EQ(g_I2cDevices.devices[0].memory[0], 0xAB);
    EXPECT_EQ(g_I2cDevices.devices[0].memory[1], 0xFF) << "the odd digit is dropped";
    EXPECT_EQ(g_I2cDevices.devices[1].address, 65);
    EXPECT_EQ(g_I2cDevices.devices[1].memory[1], 8);

    // A stored count of 0 is a bus that the user emptied, while a missing count means that nothing
    // was ever stored.
    LoadI2cDevices([](std::string_view key) { return key == "Count" ? std::optional<std::string>("0") : std::nullopt; });
    EXPECT_EQ(g_I2cDevices.count, 0) << "a stored empty bus stays empty";
    LoadI2cDevices([](std::string_view) { return std::optional<std::string>(); });
    EXPECT_EQ(g_I2cDevices.count, 2) << "no stored bus gives the defaults";
}

TEST_F(I2cDevices, NumbersAreTypedInAnyOfTheFormsAndRegistersShownInThree)
{
    // The hex flag decides only for bare digits: "50" is 0x50 with it and 50 without. A prefix
    // overrides the flag, blanks around the number are ignored, and text that is no number gives
    // 0.
    const struct {
        const char* text;
        bool hex;
        int64_t value;
    } kCases[] = {{"0x50", true, 0x50}, {"&H50", false, 0x50}, {"50", true, 0x50}, {" 50 ", false, 50},
                  {"$1f", false, 0x1F}, {"&B101", true, 5},    {"junk", false, 0}};
    for (const auto& [text, hex, value] : kCases)
        EXPECT_EQ(ParseI2cNumber(text, hex), value) << text;
    // The width in bits sets the padding: 16 gives four hexadecimal and sixteen binary digits, 8
    // gives two and eight.
    EXPECT_EQ(FormatRegisterColumns(0x1680, 16), "&H1680\n5760\n0001011010000000");
    EXPECT_EQ(FormatRegisterColumns(5, 8), "&H05\n5\n00000101");
}

TEST_F(I2cDevices, TheBusMonitorNamesEachBusAndStopsWhenTurnedOff)
{
    EXPECT_EQ(FormatI2cBusTransfer(1, 0x68, false, true, Bytes{0}), "I2C:  START  &H68 W  ACK  00  STOP");
    EXPECT_EQ(FormatI2cBusTransfer(2, 0x50, true, false, {}), "I2C2:  START  &H50 R  NACK (no device)  STOP");
    const uint64_t before = g_I2cBusLog.total;
    g_I2cBusLog.on = false;
    LogI2cBusTransfer(1, 0x68, false, true, {});
    EXPECT_EQ(g_I2cBusLog.total, before);
    g_I2cBusLog.on = true;
    // The loop logs one transfer more than the log holds, so a row has to be dropped for the size
    // to stay at the limit.
    for (size_t i = 0; i <= kI2cBusLogRows; ++i)
        LogI2cBusTransfer(1, 0x68, false, true, {});
    EXPECT_EQ(g_I2cBusLog.lines.size(), kI2cBusLogRows);
}

// One byte a transfer, as the core's I2CLCD sends them to a PCF8574 backpack in 4-bit mode.
TEST_F(I2cDevices, TheBackpackDecoderFollowsTheStrobedNibbles)
{
    g_CharLcd = {};
    const auto send = [](int64_t address, const Bytes& bytes) {
        for (const uint8_t byte : bytes)
            DecodeI2cLcdByte(address, byte);
    };
    // The high nibble carries data, 0x08 is the backlight and 0x04 the strobe, so the pair 3C, 38
    // hands over one nibble 3. Three of those and a 2 are the usual way to switch such a display
    // to 4-bit mode, and the decoder waits for them before it reports an LCD.
    const Bytes start = {0x08, 0x3C, 0x38, 0x3C, 0x38, 0x3C, 0x38, 0x2C, 0x28};
    send(0x40, start);
    EXPECT_FALSE(g_CharLcd.active) << "no backpack answers at &H40";
    send(0x27, start);
    ASSERT_TRUE(g_CharLcd.active);
    EXPECT_EQ(g_CharLcd.kind, "I2CLCD");
    EXPECT_EQ(g_CharLcd.columns, 16);
    // Bit 0x01 marks character data. The strobed nibbles 4 and 1 make 0x41, the letter A.
    send(0x27, {0x4D, 0x49, 0x1D, 0x19});
    EXPECT_EQ(g_CharLcd.lines[0], "A");
    // No strobe is given here, so this byte changes the backlight and sends nothing to the
    // display.
    send(0x27, {0x00});
    EXPECT_FALSE(g_CharLcd.backlight);
    send(0x27, {0x08});
    EXPECT_TRUE(g_CharLcd.backlight);
}

} // namespace
} // namespace host
