/*
 * Moves commands, parameters and pixels to and from an SPI panel by steering its chip select and
 * CD lines around each transfer. A transfer selects the panel with `SetCS`, which also sets the
 * bus speed, then sets the CD level, moves the bytes and ends with `DeselectPanel`.
 * `DefineRegionSPI` stops before that last step, so its caller sends or receives the pixels and
 * then deselects. Differences between controllers are settled here from `Option.DISPLAY_TYPE`,
 * read afresh on each call.
 */
#include "firmware/graphics/panels/spi_panel.h"

#include "firmware/devices/pins/pin_table.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/spi.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

// These boards put a 16-bit shift register before the controller.
bool HasWideCommands()
{
    return Option.DISPLAY_TYPE == kILI9481 || Option.DISPLAY_TYPE == kILI9488W;
}

// To a selected panel: a command, or up to four parameters.
void SendControl(bool is_data, std::initializer_list<int> values)
{
    // Four values of two bytes each, as the wide boards need, fill this exactly.
    uint8_t bytes[8];
    size_t count = 0;
    for (const int value : values) {
        if (HasWideCommands())
            bytes[count++] = 0;
        // The cast keeps the low byte, so callers pass 16-bit values unmasked: 319 goes out as
        // 0x3F.
        bytes[count++] = static_cast<uint8_t>(value);
    }
    SetDataMode(is_data);
    SendToPanel({bytes, count});
}

void SendAlone(bool is_data, int value)
{
    SetDataMode(is_data);
    SetCS();
    SendControl(is_data, {value});
    DeselectPanel();
}

void SendRange(PanelCommand axis, int first, int last)
{
    SendControl(false, {axis});
    // Both ends are inclusive, high byte first: 0 to 319 is sent as 00 00 01 3F.
    SendControl(true, {first >> 8, first, last >> 8, last});
}

// The SSD1331 takes its window as command bytes, with the axes exchanged in portrait, and needs no write command.
void DefineRegionSSD1331(const Rect& window)
{
    constexpr int kColumns = 0x15;
    constexpr int kRows = 0x75;
    const bool is_landscape = Option.DISPLAY_ORIENTATION % 2 != 0;
    for (const int byte : {is_landscape ? kColumns : kRows, window.left, window.right, is_landscape ? kRows : kColumns,
                           window.top, window.bottom})
        SendAlone(false, byte);
    // `SendAlone` deselected the panel after the last byte, so it is selected again for the
    // pixels.
    SetCS();
}

} // namespace

// GPIO numbers, passed straight to `gpio_put`; the pins in `Option` go through `GpioOf` first.
int LCD_CD_PIN, LCD_CS_PIN, LCD_Reset_PIN;

SpiPanelFacts SpiPanel()
{
    const int type = Option.DISPLAY_TYPE;
    return {
        // The others speak a command set of their own.
        .decoded = IsSpiColourPanel(type) && type != kSSD1331 && type != kILI9481 && type != kILI9488W,
        .has_cd = Option.LCD_CD != 0,
        .cs_gpio = Option.LCD_CS ? LCD_CS_PIN : -1,
        .cd_gpio = LCD_CD_PIN,
        .takes_18_bit_pixels = Takes18BitPixels(type),
        .inverts_pixels = type == kGC9A01,
        .reads_back_rgb565 = ReadsBackRGB565(type),
    };
}

constexpr CommandPort kSpiPanelPort = {[](int code) { SendAlone(false, code); },
                                       [](int value) { SendAlone(true, value); }};

// The ST7920 has no CD line; that pin is its chip select, and active high.
void SetCS()
{
    SPISpeedSet(Option.DISPLAY_TYPE);
    if (Option.DISPLAY_TYPE == kST7920)
        gpio_put(LCD_CD_PIN, true);
    else if (Option.LCD_CS)
        gpio_put(LCD_CS_PIN, false);
}

void DeselectPanel()
{
    ClearCS(Option.DISPLAY_TYPE == kST7920 ? Option.LCD_CD : Option.LCD_CS);
}

void ClearCS(int pin)
{
    // Pin 0 means that no pin is configured. The level written is the inactive one: low for the
    // ST7920's select, high for the others.
    if (pin != 0)
        gpio_put(GpioOf(pin), Option.DISPLAY_TYPE != kST7920 || pin != Option.LCD_CD);
}

void SetDataMode(bool is_data)
{
    gpio_put(LCD_CD_PIN, is_data);
}

void SendToPanel(std::span<const uint8_t> bytes)
{
    // A negative block means that the panel has no SPI block of its own, and the bytes take the
    // shared routines.
    if (const int block = PanelOwnSpiBlock(); block >= 0)
        spi_write_fast(block, bytes.data(), bytes.size());
    else
        xmit_byte_multi(bytes.data(), bytes.size());
}

void ReceiveFromPanel(std::span<uint8_t> bytes)
{
    // 0xFF is what goes out on the bus while the answer is clocked in.
    if (const int block = PanelOwnSpiBlock(); block >= 0)
        spi_read_blocking(block, 0xFF, bytes.data(), bytes.size());
    else
        rcvr_byte_multi(bytes.data(), bytes.size());
}

void spi_write_command(uint8_t command)
{
    SendAlone(false, command);
}

void spi_write_data(uint8_t data)
{
    SendAlone(true, data);
}

void DefineRegionSPI(const Rect& window, PanelCommand access)
{
    CheckDisplay();
    if (Option.DISPLAY_TYPE == kSSD1331) {
        DefineRegionSSD1331(window);
    } else {
        // Added to both ends of a range, so the window moves over the controller's memory without
        // changing size.
        const Point offset = WindowOffset(Option.DISPLAY_TYPE, Option.DISPLAY_ORIENTATION);
        SetCS();
        SendRange(kSetColumns, window.left + offset.x, window.right + offset.x);
        SendRange(kSetPages, window.top + offset.y, window.bottom + offset.y);
        SendControl(false, {access});
    }
    SetDataMode(true);
}

int GetLineILI9341()
{
    SetCS();
    // Must follow `SetCS`, which sets the normal speed for the type and would undo this one.
    SPISpeedSet(Option.DISPLAY_TYPE == kILI9341 ? kPanelReadSpeed : kPanelSlowReadSpeed);
    SendControl(false, {kGetScanLine});
    SetDataMode(true);
    busy_wait_us_32(3);
    uint8_t answer[3];
    ReceiveFromPanel(answer);
    DeselectPanel();
    SPISpeedSet(Option.DISPLAY_TYPE);
    return answer[1];
}

} // namespace fw
