// The colour modes of the video editions, MODE and RESOLUTION, and the video memory that holds their screens.
#include "firmware/usb/usb.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/startup/pin_owners.h"
#include "firmware/devices/pio/pio_dma.h"
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/basic.h"
#include "firmware/devices/keyboard/ps2_keyboard.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/boot/cpu_clock.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/options/option_store.h"
#include "firmware/video/rgb332_panels.h"
#include "firmware/video/video.h"
#include "firmware/video/video_drivers.h"
#include "firmware/video/video_memory.h"

#include <cstring>

namespace fw {
namespace {

constexpr uint64_t kFrameStartWaitUs = 50'000;
// HDMI editions reach mode 5, RP2350 boards without HDMI mode 3 and the rest mode 2. Mode 4 lies
// within the HDMI range but also depends on the resolution.
constexpr int kHighestMode = kEdition.has_hdmi ? 5 : kEdition.is_rp2350 ? 3 : 2;

constexpr uint8_t kFont1 = 0x01, kFont3 = 0x21, kFont7 = 0x61;

// Reserved statically at the largest size, since the resolution is known only at run time;
// framebuffersize tells how much of it is in use. An edition without video keeps a single byte,
// because an array cannot be empty.
alignas(8) constinit uint8_t video_memory[kEdition.has_video ? kMostVideoMemory : 1] = {};

// Relies on consecutive kMode values. A display type outside them gives a number outside 1 to 5,
// which InstallVideoMode clamps and qln_fw_setmode turns into mode 1.
int CurrentMode()
{
    return DISPLAY_TYPE - kMode1 + 1;
}

int ConfiguredMode()
{
    return Option.DISPLAY_TYPE - kMode1 + 1;
}

bool IsModeAvailable(int mode)
{
    // Mode 4 stores RGB555, which only the 16-bit HDMI resolutions scan out.
    if (mode == 4)
        return kEdition.has_hdmi && IsWideScanOut(Option.Resolution);
    return mode >= 1 && mode <= kHighestMode;
}

// The two branches differ only in mode 1, which gets font 3 at the three listed resolutions and
// font 1 elsewhere. Mode 3 has font 1 and modes 2, 4 and 5 have font 7 in both.
int FontOfMode(int mode)
{
    const bool small_font_resolution = !kEdition.has_hdmi || !(Option.Resolution == kRes640Native ||
                                                               Option.Resolution == kRes1280x720 ||
                                                               Option.Resolution == kRes1024x768);
    if (small_font_resolution)
        return mode == 2 || mode == 4 || mode == 5 ? kFont7 : kFont1;
    return mode == 1 ? kFont3 : mode == 3 ? kFont1 : kFont7;
}

// The timing, the screen sizes and the video memory of the stored resolution.
void SetUpResolution()
{
    video_resolution = Option.Resolution;
    HDMIres = Option.Resolution;
    timing = TimingFor(Option.Resolution, Option.CPU_Speed);
    const std::array<uint32_t, 6> sizes = ScreenSizesFor(timing, Option.Resolution);
    for (size_t mode = 1; mode < sizes.size(); ++mode) {
        // Where a mode is not available the size stays as it was; the mode is refused anyway.
        if (sizes[mode] || !kEdition.has_hdmi || IsLargeResolution(Option.Resolution))
            ModeSizes[mode] = sizes[mode];
    }
}

// Outside the RP2350 this reads ModeSizes, so SetUpResolution has to run first. A 640x480 screen
// of 38,400 bytes reserves 76,800.
uint32_t VideoMemorySize()
{
    if constexpr (kEdition.is_rp2350)
        return VideoMemoryFor(Option.Resolution);
    // One screen, and the tile colours laid out behind it as at the larger sizes.
    return std::min<uint32_t>(2 * ModeSizes[1], kMostVideoMemory);
}

void ClearMemory(uint8_t* start, uint32_t bytes)
{
    std::memset(start, 0, bytes);
}

// MODE n
void SetMode(int mode)
{
    qln_fw_setmode(mode, true);
}

struct ResolutionName {
    const char* keyword;
    int code;
};

// Longest first, since a keyword matches the start of a longer one.
constexpr ResolutionName kResolutionNames[] = {
    {"640x480", kRes640At252},   {"1280x720", kRes1280x720}, {"1024x768", kRes1024x768},
    {"1024x600", kRes1024x600},  {"720x400", kRes720x400},   {"800x600", kRes800x600},
    {"848x480", kRes848x480},    {"800x480", kRes800x480},   {"640", kRes640At252},
    {"1280", kRes1280x720},      {"1024", kRes1024x768},     {"720", kRes720x400},
    {"800", kRes800x600},        {"848", kRes848x480},
};

int ResolutionCode(const Arguments& args)
{
    for (const auto& name : kResolutionNames) {
        if (!args.Is(0, name.keyword))
            continue;
        if (name.code != kRes640At252) {
            if (args.size() > 1)
                SyntaxError();
            return name.code;
        }
        // Without a speed, 640 means 252000. With one, Int bounds the range and the switch then
        // accepts just three exact values.
        if (args.size() == 1)
            return kRes640At252;
        switch (args.Int(1, 252000, 378000)) {
        case 252000: return kRes640At252;
        case 315000: return kRes640At315;
        case 378000: return kRes640At378;
        default: error("Invalid speed");
        }
    }
    error("Invalid resolution");
}

// The clock that a resolution needs; "Invalid clock speed" when the chip cannot make it.
int ClockFor(int code)
{
    const int khz = ResolutionOf(code).cpu_khz;
    if (!CanMakeClock(khz))
        error("Invalid clock speed");
    return khz;
}

// The VGA editions' sync and colour pins belong to the scan-out from start-up.
void VGArecovery(int pin)
{
    const auto reserve_run = [](int first, int count) {
        for (int gpio = 0; first && gpio < count; ++gpio)
            ReserveAtBoot(PINMAP[GpioOf(first) + gpio]);
    };
    reserve_run(Option.VGA_BLUE, 4);
    reserve_run(Option.VGA_HSYNC, 2);
    if (pin)
        StandardError(Err::PinInUse, pin, pin);
}

// The serialiser's eight pins belong to the scan-out from start-up.
void ReserveHdmiPins()
{
    for (int gpio = kFirstHdmiGpio; gpio < kFirstHdmiGpio + kHdmiGpioCount; ++gpio)
        ReserveAtBoot(PINMAP[gpio]);
}

// Changes the settings only: ScreenSize and the picture stay as they were until the caller goes on
// to qln_fw_setmode. The reserved video memory keeps its size too, which is why cmd_resolution
// checks it beforehand.
void restartHDMI(int code)
{
    Option.Resolution = static_cast<uint8_t>(code);
    DISPLAY_TYPE = kMode1;
    SetUpResolution();
    v_scanline = 2;
}

} // namespace

int HDMIres = -1;
uint32_t framebuffersize;
uint32_t ScreenSize;
std::array<uint32_t, 6> ModeSizes;
VideoTiming timing;
int video_resolution;
uint8_t transparent, transparents;
uint16_t RGBtransparent;
bool mergedread;

void StartVideo()
{
    if constexpr (!kEdition.has_video)
        return;
    if constexpr (kEdition.has_vga)
        VGArecovery(0);
    else
        ReserveHdmiPins();
    // The sizes come first, since VideoMemorySize may read them. Memory and colour maps are ready
    // before the scan-out starts to read them.
    SetUpResolution();
    FRAMEBUFFER = video_memory;
    framebuffersize = VideoMemorySize();
    ClearMemory(FRAMEBUFFER, framebuffersize);
    DisplayBuf = FRAMEBUFFER;
    ForgetFrameBuffers();
    mapreset();
    StartScanOut();
    WaitForHardware(1000);
    // A stored mode can be impossible at the stored resolution, such as mode 4 at 800x600, and
    // qln_fw_setmode would raise an error for it. Falling back to mode 1 keeps that error out of
    // start-up.
    const int mode = IsModeAvailable(ConfiguredMode()) ? ConfiguredMode() : 1;
    qln_fw_setmode(mode, true);
}

void qln_fw_setmode(int mode, bool clear)
{
    // Refused before anything changes, so that the console keeps its screen and its tile colours.
    if (mode == 4 && !IsModeAvailable(4))
        error("Mode not available in this resolution");
    // Buffers may lie in FRAMEBUFFER beside the screen, so they are closed before that memory is
    // cleared and reused.
    closeframebuffer();
    if (clear)
        ClearMemory(FRAMEBUFFER, framebuffersize);
    WaitForFrameStart(kEdition.has_hdmi ? kFrameStartWaitUs : 0);
    if (mode < 1 || mode > 5)
        mode = 1;
    if (mode == 1 && kEdition.has_hdmi)
        mapreset();
    DISPLAY_TYPE = kMode1 + mode - 1;
    ScreenSize = ModeSizes[mode];
    ResetDisplay();
    if (clear) {
        ClearMemory(DisplayBuf, ScreenSize);
        CurrentX = CurrentY = 0;
        ClearScreen(Option.DefaultBC);
    }
    // Option.DefaultFont belongs to the stored mode; another mode gets the font that FontOfMode
    // picks for it.
    const int font = mode == ConfiguredMode() ? Option.DefaultFont : FontOfMode(mode);
    SetFont(font);
    PromptFont = static_cast<int16_t>(font);
    if (mode == 1) {
        gui_fcolour = Option.DefaultFC;
        gui_bcolour = Option.DefaultBC;
        // Must follow SetFont, because the tile height comes from the height of the current font.
        FitTilesToFont();
    }
    clearrepeat();
}

void ResetVideoModeAfterNew()
{
    if constexpr (kEdition.has_video)
        qln_fw_setmode(CurrentMode(), true);
}

// The picture stays, unlike in ResetVideoModeAfterNew, though the frame buffers are closed and the
// font is set again.
void ResetVideoModeAfterEnd()
{
    if constexpr (kEdition.has_video)
        qln_fw_setmode(CurrentMode(), false);
}

void ResetVideoModeForFileManager()
{
    if constexpr (kEdition.has_video) {
        if (ConfiguredMode() != CurrentMode() && IsModeAvailable(ConfiguredMode()))
            qln_fw_setmode(ConfiguredMode(), true);
    }
}

void InstallVideoMode()
{
    const int mode = CurrentMode();
    const DrawingSize size = DrawingSizeFor(mode, timing, video_resolution);
    HRes = static_cast<int16_t>(size.width);
    VRes = static_cast<int16_t>(size.height);
    DisplayHRes = HRes;
    DisplayVRes = VRes;
    // The clamp keeps the index inside ModeSizes, whatever CurrentMode returns.
    ScreenSize = ModeSizes[std::clamp(mode, 1, 5)];
    WriteBuf = DisplayBuf;
    InstallDisplayDriver(DriverOfMode(mode));
    settiles();
}

void ClearVideoScreen(int colour)
{
    FillRect(DisplayArea(), colour);
    // A mode 1 pixel is one bit, so its visible colours come from the tiles, which must take the
    // new background too.
    if (DISPLAY_TYPE == kMode1)
        FillTiles(gui_fcolour, colour);
}

void FitTilesToFont()
{
    if (DISPLAY_TYPE != kMode1)
        return;
    if (HasWideTiles()) {
        // At least 1, since the next line divides by it. Rounding up there covers a last partial
        // row: 600 lines with a 16-line font give (600 + 15) / 16 = 38 rows, the last one 8 lines
        // high.
        ytileheight = std::max<int>(gui_font_height, 1);
        Y_TILE = (VRes + ytileheight - 1) / ytileheight;
    }
    settiles();
}

void cmd_mode()
{
    if constexpr (!kEdition.has_video)
        return BufferedPanelMode(cmdline);
    SetMode(static_cast<int>(Arguments(cmdline, 1).Int(0, 1, kHighestMode)));
    if constexpr (kEdition.has_on_screen_keyboard)
        OSK_Invalidate();
}

// RESOLUTION res [, speed]
void cmd_resolution()
{
    const Arguments args(cmdline, 3);
    if (args.size() < 1 || args.size() > 2 || !args.Has(0))
        SyntaxError();
    const int code = ResolutionCode(args);
    // The memory was sized at start-up and does not grow here: a start at 640x480 reserves 153,600
    // bytes on the RP2350, enough for 1024x768 but not for the 240,000 of 800x600.
    if (framebuffersize < VideoMemoryFor(code))
        error("Needs more memory: use OPTION RESOLUTION");
    if (code != Option.Resolution) {
        const int khz = ResolutionOf(code).cpu_khz;
        // The clock is settled before restartHDMI, which derives the timing from it. A failed
        // check raises its error while the old resolution is still in force.
        if (khz != Option.CPU_Speed) {
            if (UserPIOActive())
                error("Invalid while PIO in use");
            CPUSpeedRuntime(ClockFor(code));
        }
        Option.DefaultFont = IsLargeResolution(code) ? kFont3 : kFont1;
        restartHDMI(code);
    }
    // Runs even for the resolution already in force, so the command still clears the screen and
    // returns to mode 1.
    qln_fw_setmode(1, true);
    if constexpr (kEdition.has_on_screen_keyboard)
        OSK_Invalidate();
}

// OPTION RESOLUTION res [, speed]: the resolution from the next start, with the clock that it needs.
void ResolutionOption(Text text)
{
    const Arguments args(text, 3);
    if (args.size() < 1 || args.size() > 2 || !args.Has(0))
        SyntaxError();
    const int code = ResolutionCode(args);
    if (kEdition.has_vga && code != kRes640At252 && code != kRes640At315 && code != kRes640At378 &&
        code != kRes720x400 && code != kRes800x600 && code != kRes848x480)
        error("Invalid resolution");
    // ClockFor can raise an error, so it comes before the first change to Option. The memory check
    // of cmd_resolution has no place here, as the restart reserves the memory afresh.
    Option.CPU_Speed = ClockFor(code);
    Option.Resolution = static_cast<uint8_t>(code);
    Option.DefaultFont = kEdition.has_hdmi && IsLargeResolution(code) ? kFont3 : kFont1;
    SaveOptionsAndRestart();
}

} // namespace fw
