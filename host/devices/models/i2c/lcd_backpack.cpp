#include "host/devices/models/i2c/lcd_backpack.h"

#include "host/devices/models/char_lcd.h"
#include "host/devices/models/number_text.h"

#include <string>
#include <string_view>

namespace host {
namespace {

// The nine bytes of a backpack's start-up: backlight on, three strobes of 8-bit mode and one of 4-bit mode.
constexpr std::string_view kBackpackStart = "083C383C383C382C28";

struct BackpackDecoder {
    int64_t address = -1;
    int previous = -1;      // the byte written before, or -1
    int high_nibble = -1;   // the first half of a byte, or -1
    std::string history;    // the last 9 bytes in hex
};

BackpackDecoder g_I2cLcdDecoder;

bool IsBackpackAddress(int64_t address)
{
    return (address >= 0x20 && address <= 0x27) || (address >= 0x38 && address <= 0x3F);
}

bool IsBackpackLcd()
{
    return g_CharLcd.active && g_CharLcd.kind == "I2CLCD";
}

void LatchBackpackNibble(uint8_t byte)
{
    const bool strobe_ended = g_I2cLcdDecoder.previous >= 0 && (g_I2cLcdDecoder.previous & 0x04) && !(byte & 0x06);
    if (!strobe_ended)
        return;
    const int nibble = g_I2cLcdDecoder.previous >> 4;
    if (g_I2cLcdDecoder.high_nibble < 0) {
        g_I2cLcdDecoder.high_nibble = nibble;
        return;
    }
    if (IsBackpackLcd())
        CharLcdCommand(g_I2cLcdDecoder.high_nibble * 16 + nibble, g_I2cLcdDecoder.previous & 0x01);
    g_I2cLcdDecoder.high_nibble = -1;
}

} // namespace

void DecodeI2cLcdByte(int64_t address, uint8_t byte)
{
    if (!IsBackpackAddress(address))
        return;
    BackpackDecoder& decoder = g_I2cLcdDecoder;
    if (address != decoder.address)
        decoder = {.address = address};
    decoder.history += HexDigits(byte, 2);
    if (decoder.history.size() > kBackpackStart.size())
        decoder.history.erase(0, decoder.history.size() - kBackpackStart.size());

    if (decoder.history == kBackpackStart) {
        StartCharLcd("I2CLCD");
        decoder.high_nibble = -1;
    } else {
        if (IsBackpackLcd())
            g_CharLcd.backlight = byte & 0x08;
        LatchBackpackNibble(byte);
    }
    decoder.previous = byte;
    g_CharLcd.redraw = true;
}

} // namespace host
