// Bringing up the controllers of the parallel panels.
#include "firmware/graphics/panels/parallel_bus.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/system/boot/restart.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/routine_checks.h"

#include <array>

namespace fw {
namespace {

constexpr const CommandPort& kPort = kParallelPort;

struct SyncTiming {
    int pulse_width;
    int back_porch;
    int front_porch;

    // The controller counts from 0, hence the 1 taken off. For the 4.3 inch glass a line of 480
    // gives 480 + 41 + 2 + 2 - 1 = 524, and its visible part follows count 41 + 2 - 1 = 42.
    int LastOfTotal(int visible) const { return visible + pulse_width + back_porch + front_porch - 1; }
    int LastBeforeVisible() const { return pulse_width + back_porch - 1; }
};

// What an SSD1963 must know of its glass.
struct GlassTiming {
    SyncTiming horizontal;
    SyncTiming vertical;
    int pixel_clock;
    int mode; // two bytes
};

// In the order of the display types, which is the same for both widths of the bus.
constexpr GlassTiming kGlassTimings[] = {
    {{41, 2, 2}, {10, 2, 2}, 0x013332, 0x2000},     // 4.3 inch
    {{128, 88, 40}, {2, 25, 18}, 0x03FFFF, 0x2400}, // 5 inch
    {{128, 88, 40}, {2, 25, 18}, 0x0493E0, 0x2400}, // 5 inch, type A
    {{1, 210, 45}, {1, 34, 10}, 0x03FFFF, 0x1080},  // 7 inch
    {{3, 88, 37}, {3, 32, 10}, 0x03FFFF, 0x1080},   // 7 inch, type A
    {{1, 210, 45}, {1, 34, 10}, 0x03FFFF, 0x2000},  // 8 inch
};

int ForOrientation(const std::array<int, 4>& address_modes)
{
    // The modes are listed in the order of PanelOrientation, from code 1 to code 4. The mask sends
    // a stored 0 to the last entry, the same as 4.
    return address_modes[(Option.DISPLAY_ORIENTATION - 1) & 3];
}

void SetIliAddressMode()
{
    kPort.Send(kSetAddressMode, {ForOrientation({0x28, 0x48, 0xE8, 0x88})});
}

void PulseReset()
{
    // Without a reset pin the panel gets no pulse, and the start-up commands follow at once.
    if (Option.SSD_RESET <= 0)
        return;
    gpio_put(Option.SSD_RESET, false);
    WaitForPanel(10);
    gpio_put(Option.SSD_RESET, true);
    WaitForPanel(100);
}

void SetSSD1963Timing(const GlassTiming& glass)
{
    kSlowParallelPort.Run("E0 00 +20; 01 +20; E2 23 02 54; E0 01 +10; E0 03; 01 +10");
    // The clock value still goes through the slow port, high byte first. The fast port takes over
    // with the command after it.
    kSlowParallelPort.Send(0xE6, {glass.pixel_clock >> 16, glass.pixel_clock >> 8, glass.pixel_clock});

    // The controller wants the last column and row, not the counts: a width of 800 is sent as 799,
    // 0x031F.
    const int right = DisplayHRes - 1;
    const int bottom = DisplayVRes - 1;
    kPort.Send(0xB0, {glass.mode >> 8, glass.mode, right >> 8, right, bottom >> 8, bottom, 0});

    const SyncTiming& across = glass.horizontal;
    const int line_end = across.LastOfTotal(DisplayHRes);
    kPort.Send(0xB4, {line_end >> 8, line_end, across.LastBeforeVisible() >> 8, across.LastBeforeVisible(),
                      across.pulse_width - 1, 0, 0, 0});

    const SyncTiming& down = glass.vertical;
    const int frame_end = down.LastOfTotal(DisplayVRes);
    kPort.Send(0xB6, {frame_end >> 8, frame_end, down.LastBeforeVisible() >> 8, down.LastBeforeVisible(),
                      down.pulse_width - 1, 0, 0});
}

// Without a backlight pin the controller's own PWM drives the backlight, and fades it in.
void SwitchSSD1963On()
{
    constexpr int kLastWarmRestartReason = 15;
    // With a backlight pin the controller's PWM goes straight to full and stays there. Without one
    // it starts dark, and the loop below raises it.
    SetBacklightSSD1963(Option.DISPLAY_BL ? 100 : 0);
    if (restart_reason <= kLastWarmRestartReason)
        WaitForPanel(500);
    kPort.Send(kDisplayOn);
    // Rises by one percent a step up to the user's level, so a level of 0 leaves the panel dark.
    // The routine checks run at each step because the fade can take a hundred of them.
    for (int percent = 1; !Option.DISPLAY_BL && percent <= Option.BackLightLevel; ++percent) {
        SetBacklightSSD1963(percent);
        routinechecks();
        WaitForPanel(10);
    }
}

void InitSSD1963()
{
    constexpr int kBlueFirst = 0x08;
    const bool is_wide = Has16BitBus(Option.DISPLAY_TYPE);
    // Both widths reach the same row: kSSD1963_7 gives 40 - 37 = 3 and kSSD1963_7_16 gives 47 - 44
    // = 3. Types 52 and 53 would fall beyond the six rows, and the width test in InitDisplaySSD
    // keeps them out.
    SetSSD1963Timing(kGlassTimings[Option.DISPLAY_TYPE - (is_wide ? kSSD1963_4_16 : kSSD1963_4)]);
    kPort.Run(is_wide ? "F0 03; 3A 50" : "F0 00; 3A 70");
    kPort.Run("B8 0F 01; BA 00; BA 00; BA 00; BA 01; BA 00 +1; BA 01");
    kPort.Send(kSetAddressMode, {ForOrientation({0x00, 0xA0, 0x03, 0xA3}) | (Option.BGR ? kBlueFirst : 0)});
    // No fixed rows at the top or bottom: the whole height scrolls, as ScrollSSD1963 expects.
    kPort.Send(kSetScrollArea, {0, 0, DisplayVRes >> 8, DisplayVRes, 0, 0});
    // Clears the picture memory before the display is switched on, so its old contents are not
    // shown.
    ClearScreen(Option.DefaultBC);
    SwitchSSD1963On();
}

constexpr std::string_view kILI9341Gamma = "B6 08 82 27; F2 00; 26 01; E0 0F 31 2B 0C 0E 08 4E F1 37 07 10 03 0E 09 00;"
                                           "E1 00 0E 14 03 11 07 31 C1 48 08 0F 0C 31 36 0F";

void InitILI9341_8()
{
    kPort.Run("EF 03 80 02; CF 00 C1 30; ED 64 03 12 81; E8 85 00 78; CB 39 2C 00 34 02; F7 20; EA 00 00; C0 23; C1 10;"
              "C5 3E 28; C7 86; 3A 66; B1 00 13");
    kPort.Run(kILI9341Gamma);
    kPort.Send(kSleepOut);
    SetIliAddressMode();
    kPort.Run("29 +100");
    ClearScreen(Option.DefaultBC);
}

// And the ILI9486, on the 16-bit bus.
void InitILI9341()
{
    // The pixel format at the end of each sequence, 3A 66 here and 3A 55 for the ILI9341, must
    // agree with RestsIn18Bits in the drawing code.
    if (Option.DISPLAY_TYPE == kILI9486_16) {
        kPort.Run("01 +100; 28; F1 36 04 00 3C 0F 8F; F2 18 A3 12 02 B2 12 FF 10 00; F8 21 04; F9 00 08; B4 00; C1 47;"
                  "C5 00 AF 80 00; E0 0F 1F 1C 0C 0F 08 48 98 37 0A 13 04 11 0D 00;"
                  "E1 0F 32 2E 0B 0D 05 47 75 37 06 10 03 24 20 00; 34; 3A 66; 11 +150; 29 +500");
    } else {
        kPort.Run("CB 39 2C 00 34 02; CF 00 C1 30; E8 85 00 78; EA 00 00; ED 64 03 12 81; F7 20; C0 23; C1 10;"
                  "C5 3E 28; C7 86; 3A 55; B1 00 18");
        kPort.Run(kILI9341Gamma);
    }
    WaitForPanel(120);
    SetIliAddressMode();
    kPort.Run("11 +120; 29; 2C");
    ClearScreen(Option.DefaultBC);
}

void StartNT35510()
{
    const CommandPort& port = kRegisterParallelPort;
    port.Run("F000 55 AA 52 08 01; B600 34 34 34; B000 0D 0D 0D; B700 24 24 24; B100 0D 0D 0D; B800 24 24 24;"
             "B900 24 24 24; B300 05 05 05; BA00 34 34 34; B500 0B 0B 0B; B200 00; BF00 01; BC00 00 A3 00;"
             "BD00 00 A3 00; BE00 00 63");
    // The same curve goes to six registers, 0xD100 to 0xD600. It is 26 values with the high byte
    // first, rising from 0x0037 to 0x03C1.
    for (int gamma = 0xD100; gamma <= 0xD600; gamma += 0x100) {
        port.Send(gamma, {0x00, 0x37, 0x00, 0x52, 0x00, 0x7B, 0x00, 0x99, 0x00, 0xB1, 0x00, 0xD2, 0x00,
                          0xF6, 0x01, 0x27, 0x01, 0x4E, 0x01, 0x8C, 0x01, 0xBE, 0x02, 0x0B, 0x02, 0x48,
                          0x02, 0x4A, 0x02, 0x7E, 0x02, 0xBC, 0x02, 0xE1, 0x03, 0x10, 0x03, 0x31, 0x03,
                          0x5A, 0x03, 0x73, 0x03, 0x94, 0x03, 0x9F, 0x03, 0xB3, 0x03, 0xB9, 0x03, 0xC1});
    }
    port.Run("F000 55 AA 52 08 00; B000 08 05 02 05 02; B600 08; B500 50; B700 00 00; B800 01 05 05 05; BC00 00 00 00;"
             "CC00 03 00 00; BD00 01 84 07 31 00; BA00 01; FF00 AA 55 25 01; 3500 00; 3A00 66; 1100 +100; 2900 +100");
}

void StartOTM8009A()
{
    kRegisterParallelPort.Run(
        "FF00 80 09 01; FF80 80 09; FF03 01; E100 00 09 0F 0E 07 10 0B 0A 04 07 0B 08 0F 10 0A 01;"
        "E200 00 09 0F 0E 07 10 0B 0A 04 07 0B 08 0F 10 0A 01; C5B1 A9; C591 0F; C0B4 50; D900 4E; C181 66; C1A1 08;"
        "C592 01; C595 34; D800 79 79; C594 33; C0A3 1B; C582 83; C481 83; C1A1 0E; B3A6 20 01; CE80 85 01 00 84 01 00;"
        "CEA0 18 04 03 39 00 00 00; CEA7 18 03 03 3A 00 00 00; CEB0 18 02 03 3B 00 00 00 18 01 03 3C 00 00 00;"
        "CFC0 01 01 20 20 00 00 01 00 00 00; CFD0 00; 3A00 55; 1100 +100; 2900 +100");
}

void InitIPS_4_16()
{
    constexpr int kReadId = 0xDA00;
    constexpr int kNT35510Id = 0x55;
    WriteComand(kReadId);
    SetBusDirection(true);
    ReadData(); // a dummy word comes first
    // The top bit of the answer is ignored, so 0x55 and 0xD5 both count as the NT35510. Any other
    // answer selects the OTM8009A.
    panel_is_nt35510 = (ReadData() & 0x7F) == kNT35510Id;
    // The start-up commands are written on these lines, so they must be outputs again first.
    SetBusDirection(false);

    if (panel_is_nt35510)
        StartNT35510();
    else
        StartOTM8009A();
    kRegisterParallelPort.Send(kSetAddressMode << 8, {ForOrientation({0x60, 0x00, 0xA0, 0xC0})});
    ClearScreen(Option.DefaultBC);
}

} // namespace

void InitDisplaySSD()
{
    const int type = Option.DISPLAY_TYPE;
    // Also turns away the types that are in the parallel range but have no size in the table.
    if (!IsParallelPanel(type) || DetailsOf(type).width == 0)
        return;
    // The order matters: the timing commands are worked out from the panel size, the bus needs its
    // mask before the first word, and the start-up routines clear the screen through the driver,
    // so all three are in place before the reset pulse.
    SetPanelSize(DetailsOf(type).width, DetailsOf(type).height);
    ScrollStart = 0;
    OpenParallelBus();
    InstallDisplayDriver(ParallelDriver());
    PulseReset();
    if (IsSSD1963(type))
        InitSSD1963();
    else if (type == kIPS_4_16)
        InitIPS_4_16();
    else if (type == kILI9341_8)
        InitILI9341_8();
    else
        InitILI9341();
    ResetDisplay();
}

} // namespace fw
