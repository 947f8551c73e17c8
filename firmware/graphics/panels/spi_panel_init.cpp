// Bringing up the controllers of the SPI panels.
#include "firmware/graphics/panels/mono_panel.h"
#include "firmware/graphics/panels/spi_panel.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/system/options/option_record.h"

#include <array>

namespace fw {
namespace {

constexpr const CommandPort& kPort = kSpiPanelPort;

// The address mode of each controller family, by orientation.
using AddressModes = std::array<uint8_t, 4>;
// Entry 0 is for orientation 1, entry 3 for orientation 4.
constexpr AddressModes madctl_ili = {0x28, 0x48, 0xE8, 0x88};
constexpr AddressModes madctl_st77 = {0xA0, 0xC0, 0x60, 0x00};
constexpr AddressModes madctl_ili9163 = {0x68, 0x08, 0xA8, 0xC8};
constexpr AddressModes madctl_gc9a01 = {0x08, 0x68, 0xC8, 0xA8};
constexpr AddressModes madctl_ili9481ips = {0x28, 0x0A, 0x2B, 0x09};
constexpr AddressModes remap_ssd1331 = {0x72, 0x63, 0x60, 0x71};
constexpr uint8_t kBlueFirst = 0x08;

uint8_t ForOrientation(const AddressModes& modes)
{
    // The mask keeps the index inside the table for any stored value: orientation 1 gives entry 0,
    // 4 gives 3, and 0 wraps to 3.
    return modes[(Option.DISPLAY_ORIENTATION - 1) & 3];
}

void SetAddressMode(const AddressModes& modes, uint8_t extra_bits = 0)
{
    kPort.Send(kSetAddressMode, {ForOrientation(modes) | extra_bits});
}

// `Option.BGR` is the INVERT of OPTION LCDPANEL: the opposite of what the glass normally needs.
void SetInversion(bool normally_inverted)
{
    // The two flags act as an exclusive or: a normally inverted glass gets `kInversionOn` while
    // `Option.BGR` is 0, and `kInversionOff` once it is set.
    kPort.Send(normally_inverted != (Option.BGR != 0) ? kInversionOn : kInversionOff);
}

// Unlike `SetInversion`, sends nothing when the option is clear, so the controller keeps the state
// it had after its reset.
void InvertIfAsked()
{
    if (Option.BGR)
        kPort.Send(kInversionOn);
}

// For the controllers with 480 rows, of which a square glass shows 320.
void SetScrollArea()
{
    constexpr int kControllerRows = 480;
    const int hidden = kControllerRows - DisplayHRes;
    // Three 16-bit numbers, high byte first: fixed rows at the top, scrolling rows, fixed rows at
    // the bottom. With 320 rows shown they are 0, 320 and 160, sent as 00 00 01 40 00 A0. The last
    // high byte is a constant 0, so `hidden` has to stay below 256.
    kPort.Send(kSetScrollArea, {0, 0, DisplayHRes >> 8, DisplayHRes, 0, hidden});
}

// Pulses the reset line low. The long wait at the end lets the controller come up before a start
// routine sends its first command.
void ResetController()
{
    gpio_put(LCD_Reset_PIN, true);
    WaitForPanel(10);
    gpio_put(LCD_Reset_PIN, false);
    WaitForPanel(10);
    gpio_put(LCD_Reset_PIN, true);
    WaitForPanel(200);
}

void StartILI9163()
{
    // The sequence is cut here so that the optional inversion falls between its two parts.
    kPort.Run("01 +20; 11 +10; 3A 05 +10; 26 04 +10; F2 01 +10");
    InvertIfAsked();
    kPort.Run("13; B6 FF 06; E0 36 29 12 22 1C 15 42 B7 2F 13 12 0A 11 0B 06;"
              "E1 09 16 2D 0D 13 15 40 48 53 0C 1D 25 2E 34 39; B1 08 02 +10; B4 07 +10; C0 0A 02 +10; C1 02 +10;"
              "C5 50 63 +10; C7 00 +10");
    kPort.Send(kSetScrollArea, {0, 0, DisplayVRes, 0, 0});
    kPort.Run("29 +1");
    SetAddressMode(madctl_ili9163);
    WaitForPanel(1);
}

void StartILI9341()
{
    kPort.Run("01 +20; 28; C0 23; C1 10; C5 2B 2B; C7 C0; 3A 55; B1 00 1B; B7 07; 11 00 +50; 13");
    InvertIfAsked();
    kPort.Run("29 +100");
    SetAddressMode(madctl_ili);
}

void StartST7735()
{
    kPort.Run("01 +20; 11 +500; B1 01 2C 2D; B2 01 2C 2D; B3 01 2C 2D 01 2C 2D; B4 07; C0 A2 02 84; C1 C5; C2 0A 00;"
              "C3 8A 2A; C4 8A EE; C5 0E");
    // Of the types that share this routine, only `kST7735S` counts as normally inverted.
    SetInversion(Option.DISPLAY_TYPE == kST7735S);
    kPort.Run("3A 05; 2A 00 00 00 7F; 2B 00 00 00 9F; E0 02 1C 07 12 37 32 29 2D 25 29 2B 39 00 01 03 10;"
              "E1 03 1D 07 06 2E 2C 29 2D 2E 2E 37 3F 00 00 02 10; 13 +10; 29");
    // The table holds the plain `kST7735` values; the other two types add the colour order bit, so
    // orientation 1 sends 0xA0 | 0x08 = 0xA8.
    SetAddressMode(madctl_st77, Option.DISPLAY_TYPE == kST7735 ? 0 : kBlueFirst);
}

// These controllers take their parameters as commands too.
constexpr CommandPort kCommandsOnly = {[](int code) { kPort.command(code); }, [](int value) { kPort.command(value); }};

void StartSSD1331()
{
    kCommandsOnly.Send(0xAE);
    // Sent apart from the fixed sequence because its value depends on the orientation; orientation
    // 1 gives 0x72.
    kCommandsOnly.Send(0xA0, {ForOrientation(remap_ssd1331)});
    kCommandsOnly.Run("A1 00; A2 00; A4; A8 3F; AD 8E; B0 0B; B1 31; B3 F0; 8A 64; 8B 78; 8A 64; BB 3A; BE 3E; 87 06;"
                      "81 91; 82 50; 83 7D; AF");
}

void StartST7789()
{
    kPort.Run("01 +150; 11 +500; 3A 55 +10");
    SetInversion(true);
    kPort.Run("+10; 13 +10; 29 +500");
    SetAddressMode(madctl_st77);
}

void StartILI9481()
{
    kPort.Run("11 +20; D0 07 42 18; D1 00 07 10; D2 01 02; C0 10 3B 00 02 11; B3 00 00 00 10;"
              "C8 00 32 36 45 06 16 37 75 77 54 0C 00; E0 0F 24 1C 0A 0F 08 43 88 03 0F 10 06 0F 07 00;"
              "E1 0F 38 30 09 0F 0F 4E 77 3C 07 10 05 23 1B 00; 36; 3A 55; 2A 00 00 01 3F; 2B 00 00 01 E0");
    InvertIfAsked();
    kPort.Run("+120; 29");
    SetAddressMode(madctl_ili);
}

void StartILI9488()
{
    kPort.Run("E0 00 03 09 08 16 0A 3F 78 4C 09 0A 08 16 1A 0F; E1 00 16 19 03 0F 05 32 45 46 04 0E 0D 35 37 0F;"
              "C0 17 15; C1 41; C5 00 12 80; 36 48; 3A 66; B0 00; B1 A0");
    InvertIfAsked();
    kPort.Run("B4 02; B6 02 02 3B; B7 C6; F7 A9 51 2C 82; 11 +120");
    SetScrollArea();
    kPort.Run("29 +25");
    // Replaces the fixed value that the first sequence gave to command 36, which is the same
    // address mode command.
    SetAddressMode(madctl_ili);
}

void StartILI9488W()
{
    // Goes through the same port as the narrow boards: `SendControl` puts the extra zero byte
    // before each value for this type.
    SetInversion(true);
    kPort.Run("C2 33; C5 00 1E 80; B1 B0; 36 28; E0 00 13 18 04 0F 06 3A 56 4D 03 0A 06 30 3E 0F;"
              "E1 00 13 18 01 11 06 38 34 4D 06 0D 0B 31 37 0F; 3A 55; 11 +120; 29");
    SetAddressMode(madctl_ili);
}

void StartST7796S()
{
    kPort.Run("C5 1C; 3A 55; B0 +150; B4 01");
    SetInversion(false);
    kPort.Run("B6 80 02 3B; B7 C6; F0 C3; F0 96");
    SetAddressMode(madctl_ili);
    SetScrollArea();
    kPort.Run("11 +150; 29 +150");
}

void StartGC9A01()
{
    // No inversion command is sent for this type. `PixelWriter` flips the bits of each pixel word
    // instead, so both places have to agree.
    kPort.Run("EF; EB 14; FE; EF; EB 14; 84 40; 85 FF; 86 FF; 87 FF; 88 0A; 89 21; 8A 00; 8B 80; 8C 01; 8D 01; 8E FF;"
              "8F FF; B6 00 20; 3A 05; 90 08 08 08 08; BD 06; BC 00; FF 60 01 04; C3 13; C4 13; C9 22; BE 11; E1 10 0E;"
              "DF 21 0C 02; F0 45 09 08 08 26 2A; F1 43 70 72 36 37 6F; F2 45 09 08 08 26 2A; F3 43 70 72 36 37 6F;"
              "ED 1B 0B; AE 77; CD 63; 70 07 07 04 0E 0F 09 07 08 03; E8 34; 62 18 0D 71 ED 70 70 18 0F 71 EF 70 70;"
              "63 18 11 71 F1 70 70 18 13 71 F3 70 70; 64 28 29 F1 01 F1 00 07; 66 3C 00 CD 67 45 45 10 00 00 00;"
              "67 00 3C 00 00 00 01 54 10 32 98; 74 10 85 80 00 00 4E 00; 98 3E 07; 35; 11 +10; 29");
    SetAddressMode(madctl_gc9a01);
}

void StartILI9481IPS()
{
    kPort.Run("01 +220; 11 +280; D0 07 44 1E +220; D1 00 0C 1A; C5 03; D2 01 11; E4 A0; F3 00 2A;"
              "C8 00 26 21 00 00 1F 65 23 77 00 0F 00; C0 00 3B 00 02 11; C6 83; F0 01; E4 A0; 3A 66 +280");
    SetAddressMode(madctl_ili9481ips);
    kPort.Run("2A 00 00 01 3F; 2B 00 00 01 DF");
    InvertIfAsked();
    kPort.Send(kDisplayOn);
}

void StartST7365P()
{
    kPort.Run("01 +150; 11 +500; 3A 55 +10; B2 0C 0C 00 33 33; B7 35; BB 19; C0 2C; C2 01; C3 12; C4 20; C6 0F;"
              "D0 A4 A1");
    SetInversion(true);
    kPort.Run("+10; 13 +10; 29 +500");
    SetAddressMode(madctl_ili);
    SetScrollArea();
}

void StartN5110()
{
    // Each code is sent on its own with a wait after it. Only the contrast value and the last code
    // vary, the latter with `Option.BGR`; the orientation plays no part.
    for (const int code : {0x21, int{Option.LCDVOP}, 0x04, 0x14, 0x20, Option.BGR ? 0x0D : 0x0C}) {
        kPort.Send(code);
        WaitForPanel(20);
    }
}

void StartSSD1306()
{
    kCommandsOnly.Run("AE; D5 80; A8 3F; D3 00; 40; 8D 14; 20 00; A1; C8; DA 12; 81 CF; D9 F1; DB 40; A4; A6; AF");
}

// The level of its chip select during the reset chooses the serial interface.
void StartST7920()
{
    // The select line goes low, then high, and is still high when `ResetController` pulses the
    // reset, so these steps must keep their order.
    DeselectPanel();
    WaitForPanel(40);
    SetCS();
    ResetController();
    // With no CD line to tell them apart, codes and parameters both go through `ST7920command`.
    CommandPort{ST7920command, ST7920command}.Run("01 +20; 0C +20; 01 +20; 26 +20");
}

// Ties a display type to the routine that starts its controller. Related types may share a
// routine, which then tells them apart by `Option.DISPLAY_TYPE`.
struct Controller {
    DisplayType type;
    void (*start)();
};

constexpr Controller kControllers[] = {
    {kILI9163, StartILI9163},       {kILI9341, StartILI9341}, {kST7735, StartST7735},    {kST7735S, StartST7735},
    {kST7735S_W, StartST7735},      {kSSD1331, StartSSD1331}, {kST7789, StartST7789},    {kST7789_135, StartST7789},
    {kST7789_320, StartST7789},     {kILI9481, StartILI9481}, {kILI9488, StartILI9488},  {kILI9488P, StartILI9488},
    {kILI9488W, StartILI9488W},     {kST7796S, StartST7796S}, {kST7796SP, StartST7796S}, {kGC9A01, StartGC9A01},
    {kILI9481IPS, StartILI9481IPS}, {kST7365P, StartST7365P}, {kN5110, StartN5110},      {kSSD1306SPI, StartSSD1306},
    {kST7920, StartST7920},
};

} // namespace

// Resets and starts the controller that `Option.DISPLAY_TYPE` names, then installs a driver and
// clears the screen. A type that is not in `kControllers` returns before any pin is touched, so a
// new SPI controller needs an entry there.
void InitDisplaySPI(bool controller_only)
{
    const int type = Option.DISPLAY_TYPE;
    const auto* controller = std::ranges::find(kControllers, type, &Controller::type);
    if (controller == std::end(kControllers))
        return;
    // Comes before `start()`, because `SetScrollArea` and `StartILI9163` work from the display
    // size.
    SetPanelSize(DetailsOf(type).width, DetailsOf(type).height);
    // The ST7920 is reset inside its own start routine, where the select level is set up first.
    if (type != kST7920)
        ResetController();
    controller->start();
    // Restarts the hardware alone: the installed driver stays, and nothing is cleared or drawn.
    // The scroll position is reset to match the freshly reset controller.
    if (controller_only) {
        ResetPanelScroll();
        return;
    }
    // The driver has to be in place before `ClearScreen`, which draws through it.
    if (IsSpiMonoPanel(type))
        InstallMonoPanelDriver();
    else
        InstallDisplayDriver(SpiColourDriver());
    ResetDisplay();
    ClearScreen(Option.DISPLAY_CONSOLE ? Option.DefaultBC : kBlack);
    AutoRefresh();
}

} // namespace fw
