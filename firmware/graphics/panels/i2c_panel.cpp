/*
 * Drives the SSD1306 over the system I2C bus. The configuring function checks a statement and
 * fills in the option record; the initialising function later reads the type from there, installs
 * the shared monochrome driver and sends the start-up commands. Commands and picture data both go
 * through Transfer, by way of the shared I2C_Send_Buffer, whose first byte tells the controller
 * which of the two follows.
 */
#include "firmware/graphics/panels/i2c_panel.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/text/ascii.h"
#include "firmware/devices/buses/i2c_bus.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/panels/panels.h"
#include "firmware/interpreter/basic.h"
#include "firmware/sim/sdk/i2c.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

constexpr uint8_t kAddress = 0x3C;
constexpr uint8_t kCommandPrefix = 0x00;
constexpr uint8_t kDataPrefix = 0x40;
constexpr int kTransferTimeoutMs = 1000;
constexpr int kMostOffset = 10;

// Sends the first `length` bytes of I2C_Send_Buffer and turns the SDK's result into one of three
// outcomes. A result of zero or more is success, the timeout code is kept apart, and any other
// negative result counts as no device.
int Transfer(int length, bool record)
{
    const int block = I2C1locked ? 1 : 0;
    SetI2cTimeout(0, kTransferTimeoutMs);
    const int result =
        i2c_write_blocking_until(block, kAddress, I2C_Send_Buffer, length, false, time_us_64() + kTransferTimeoutMs * 1000);
    const int outcome = result >= 0 ? kI2cOk : result == kI2cTimeout ? kI2cTimedOut : kI2cNoDevice;
    if (record)
        kxI2Cvalue = outcome;
    return outcome;
}

int OrientationNamed(std::string_view word)
{
    constexpr std::pair<std::string_view, int> kNames[] = {
        {"L", kLandscape},         {"LANDSCAPE", kLandscape},         {"P", kPortrait},
        {"PORTRAIT", kPortrait},   {"RL", kReverseLandscape},         {"RLANDSCAPE", kReverseLandscape},
        {"RP", kReversePortrait},  {"RPORTRAIT", kReversePortrait},
    };
    for (const auto& [name, orientation] : kNames) {
        if (common::EqualsIgnoringCase(word, name))
            return orientation;
    }
    error("Orientation");
}

// Display off, clock, multiplex, offset 0, start line 0, charge pump, horizontal addressing, segment remap, reversed
// COM scan, COM pins, contrast, pre-charge, VCOM level, resume from RAM, normal, display on.
void SendStartUp(bool tall)
{
    // The multiplex value is the number of rows less one: 0x3F is 63 for 64 rows, 0x1F is 31 for
    // 32.
    const std::array<uint8_t, 25> commands = {
        0xAE, 0xD5, 0xF0, 0xA8, static_cast<uint8_t>(tall ? 0x3F : 0x1F), 0xD3, 0x00, 0x40, 0x8D, 0x14, 0x20, 0x00, 0xA1,
        0xC8, 0xDA, static_cast<uint8_t>(tall ? 0x12 : 0x02), 0x81, 0xCF, 0xD9, 0x22, 0xDB, 0x20, 0xA4, 0xA6, 0xAF,
    };
    // Parameters travel like commands, each in a transfer of its own. Since every one is recorded,
    // the outcome left at the end is that of the last byte.
    for (const uint8_t command : commands)
        I2C_Send_Command(command, true);
}

} // namespace

int I2C_Send_Command(uint8_t command, bool record)
{
    I2C_Send_Buffer[0] = kCommandPrefix;
    I2C_Send_Buffer[1] = command;
    return Transfer(2, record);
}

int I2C_Send_Data(const uint8_t* data, int length, bool record)
{
    // One byte of the buffer is kept for the prefix; data beyond the rest is dropped without an
    // error.
    length = std::clamp(length, 0, kI2cSendBufferSize - 1);
    I2C_Send_Buffer[0] = kDataPrefix;
    std::copy_n(data, length, I2C_Send_Buffer + 1);
    return Transfer(length + 1, record);
}

// type, orientation [, offset]
void ConfigDisplayI2C(const uint8_t* text)
{
    const Arguments args(text, 5);
    const bool short_panel = common::EqualsIgnoringCase(reinterpret_cast<const char*>(args[0]), "SSD1306I2C32");
    if (!short_panel && !common::EqualsIgnoringCase(reinterpret_cast<const char*>(args[0]), "SSD1306I2C"))
        return;
    if (args.size() < 2 || args.size() > 3)
        StandardError(Err::ArgumentCount);
    const int orientation = OrientationNamed(reinterpret_cast<const char*>(args[1]));
    const int offset = static_cast<int>(args.Int(2, 0, kMostOffset, 0));
    if (!HasSystemI2c())
        error("SYSTEM I2C not configured");
    // The record is written only after all checks have passed, so an error above leaves it as it
    // was.
    Option.DISPLAY_ORIENTATION = static_cast<uint8_t>(orientation);
    Option.I2Coffset = static_cast<int8_t>(offset);
    Option.Refresh = 1;
    Option.DISPLAY_TYPE = short_panel ? kSSD1306I2C32 : kSSD1306I2C;
}

void InitDisplayI2C(bool controller_only)
{
    const int type = Option.DISPLAY_TYPE;
    if (type != kSSD1306I2C && type != kSSD1306I2C32)
        return;
    InstallMonoPanelDriver();
    SetPanelSize(DetailsOf(type).width, DetailsOf(type).height);
    SendStartUp(type == kSSD1306I2C);
    // Stops before the clearing below, which would wipe the picture.
    if (controller_only)
        return;
    ResetDisplay();
    ClearScreen(0);
    AutoRefresh();
}

} // namespace fw
