/*
 * Fills the option record with defaults, lays the wiring of a named board over them and restarts,
 * so that the new settings are taken up by a fresh start. CONFIGURE, OPTION RESET and start-up
 * detection all end in Configure, and an Origin tells it who asked. Configure looks the board up
 * first, then resets the options, then calls the preset's wire function; in another order a wrong
 * name would cost the user the old options, or the reset would undo the wiring. The wire functions
 * only write to Option. A change of MOD buffer size can move drive A:, in which case flash is
 * erased after a confirmation.
 */
#include "firmware/system/options/board_presets.h"

#include "common/text/ascii.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/interpreter/basic.h"
#include "firmware/devices/keyboard/i2c_keyboards.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/storage/flash/flash_writer.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/boot/prompt.h"
#include "firmware/system/boot/restart.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_listing.h"
#include "firmware/system/options/option_pins.h"
#include "firmware/system/options/option_store.h"

#include <cstring>

namespace fw {

namespace {

// --- The boards. All numbers of pins are GP numbers.

constexpr int kPresetCpuKhz = 252000;

// The presets fill this by position, so {10, 11, 12} means clock GP10, MOSI GP11 and MISO GP12.
// The order of the members must stay.
struct SpiWiring {
    int clock, mosi, miso;
};

struct PanelWiring {
    DisplayType type;
    PanelOrientation orientation;
    int data_command, select, reset;
};

// Zeros and scales belong together: the presets pair a negative scale with a zero near the top
// (3963, 3859) and a positive one with a small zero.
struct TouchWiring {
    int select, interrupt;
    int x_zero, y_zero;
    float x_scale, y_scale;
};

// Also raises the CPU clock, so a preset that wires no panel keeps the default speed. PINMAP turns
// each GP number into the pin number that the options hold.
void WirePanel(const SpiWiring& bus, const PanelWiring& panel)
{
    Option.CPU_Speed = kPresetCpuKhz;
    Option.SYSTEM_CLK = PINMAP[bus.clock];
    Option.SYSTEM_MOSI = PINMAP[bus.mosi];
    Option.SYSTEM_MISO = PINMAP[bus.miso];
    Option.DISPLAY_TYPE = panel.type;
    Option.DISPLAY_ORIENTATION = panel.orientation;
    Option.LCD_CD = PINMAP[panel.data_command];
    Option.LCD_CS = PINMAP[panel.select];
    Option.LCD_Reset = PINMAP[panel.reset];
}

void WireTouch(const TouchWiring& touch)
{
    Option.TOUCH_CS = PINMAP[touch.select];
    Option.TOUCH_IRQ = PINMAP[touch.interrupt];
    Option.TOUCH_XZERO = touch.x_zero;
    Option.TOUCH_YZERO = touch.y_zero;
    Option.TOUCH_XSCALE = touch.x_scale;
    Option.TOUCH_YSCALE = touch.y_scale;
}

// A non-zero SD_CLK_PIN is what marks the card as having its own bus. Presets that set SD_CS alone
// put the card on the system SPI bus.
void WireSdCardWithOwnBus(int select, const SpiWiring& bus)
{
    Option.SD_CS = PINMAP[select];
    Option.SD_CLK_PIN = PINMAP[bus.clock];
    Option.SD_MOSI_PIN = PINMAP[bus.mosi];
    Option.SD_MISO_PIN = PINMAP[bus.miso];
}

void WirePwmAudio(int left, int right)
{
    Option.AUDIO_L = PINMAP[left];
    Option.AUDIO_R = PINMAP[right];
    // Read back from the two fields just stored, so it must come after them.
    Option.AUDIO_SLICE = checkslice(Option.AUDIO_L, Option.AUDIO_R);
}

// Leaves the bus speed alone; a preset that needs the slow one sets SYSTEM_I2C_SLOW itself.
void WireSystemI2c(int sda, int scl)
{
    Option.SYSTEM_I2C_SDA = PINMAP[sda];
    Option.SYSTEM_I2C_SCL = PINMAP[scl];
}

void WireTallisDesk3()
{
    WireSdCardWithOwnBus(33, {30, 31, 28});
    WireSystemI2c(20, 21);
    // The word clock is not stored: it is the GPIO after the bit clock, so GP11 is taken as well.
    Option.audio_i2s_bclk = PINMAP[10];
    Option.audio_i2s_data = PINMAP[22];
    // Given outright, since I2S has no pair of PWM pins from which checkslice could derive it.
    Option.AUDIO_SLICE = 11;
    Option.RTC = 1;
    Option.NoHeartbeat = 0;
    Option.heartbeatpin = PINMAP[25];
    Option.PSRAM_CS_PIN = PINMAP[47];
    Option.INT1pin = PINMAP[34];
    Option.INT2pin = PINMAP[35];
    Option.INT3pin = PINMAP[36];
    Option.INT4pin = PINMAP[37];
}

void WireSlatewise()
{
    WirePanel({10, 11, 12}, {kST7365P, kPortrait, 14, 13, 15});
    WireSdCardWithOwnBus(17, {18, 19, 16});
    WirePwmAudio(26, 27);
    WireSystemI2c(6, 7);
    Option.SYSTEM_I2C_SLOW = 1;
    Option.DISPLAY_CONSOLE = 1;
    Option.DefaultFC = 0x00FF00;
    Option.KeyboardConfig = kKeyboardSlatewise;
    // A brightness from 0 to 255, as OPTION BACKLIGHT LCD stores it, and not a pin.
    Option.BACKLIGHT_LCD = 30;
}

void WireJoyBrick()
{
    WirePanel({6, 3, 4}, {kILI9341, kReverseLandscape, 2, 0, 1});
    WireTouch({5, 7, 407, 267, 0.0897f, 0.0677f});
    WirePwmAudio(20, 21);
    // The card shares the system SPI bus, GP6, GP3 and GP4, and needs only its own chip select.
    Option.SD_CS = PINMAP[22];
}

// What the two sizes have in common; they differ in the panel type and the touch calibration.
void WireGlassboard(DisplayType type)
{
    WirePanel({10, 11, 12}, {type, kLandscape, 8, 9, 15});
    Option.DISPLAY_BL = PINMAP[13];
    Option.SD_CS = PINMAP[22];
}

void WireGlassboard35()
{
    WireGlassboard(kILI9488W);
    WireTouch({16, 17, 3963, 216, -0.1285f, 0.0859f});
}

void WireGlassboard28()
{
    WireGlassboard(kST7789_320);
    WireTouch({16, 17, 373, 3859, 0.0894f, -0.0657f});
}

void WireSatchel()
{
    WirePanel({18, 19, 16}, {kILI9341, kLandscape, 20, 17, 21});
    WireTouch({14, 15, 3963, 216, -0.1285f, 0.0859f});
    Option.SD_CS = PINMAP[22];
}

// The platform text is copied with strcpy, so with its final zero it must fit Option.platform. A
// mod_buffer_kb of 0 means no MOD buffer.
struct Preset {
    const char* keyword; // as the tokeniser leaves the name
    const char* platform;
    int mod_buffer_kb;
    void (*wire)();
};

constexpr bool kHasPresets = kEdition.has_panels && !kEdition.has_usb_host;
constexpr bool kHasTallisDesk3 = kEdition.has_network && kEdition.is_rp2350;

// A new board needs a row here and, to be shown by LIST, another in ListBoards.
constexpr Preset kPresets[] = {
    {"TALLIS DESK 3", "TALLIS DESK 3", 512, WireTallisDesk3},
    {"SLATEWISE", "Slatewise", 192, WireSlatewise},
    {"JOYBRICK", "Joy*Brick", 192, WireJoyBrick},
    {"GLASSBOARD3.5", "Glassboard-3.5", 192, WireGlassboard35},
    {"SATCHEL", "Satchel", 0, WireSatchel},
    {"GLASSBOARD2.8", "Glassboard-2.8", 192, WireGlassboard28},
};

// The boards made for this edition. The wiring of those without a preset is not on record.
void ListBoards()
{
    constexpr const Edition& e = kEdition;
    constexpr bool kPlain = kHasPresets && !e.has_network;
    constexpr bool kHdmiUsb = e.has_hdmi && e.has_usb_host;
    static constexpr KeywordValue<bool> kBoards[] = {
        {"TALLIS DESK 3", kHasTallisDesk3},
        {"Joy*Brick", kHasPresets},
        {"Glassboard-3.5", kHasPresets},
        {"Glassboard-2.8", kHasPresets},
        {"SATCHEL", kHasPresets},
        {"Slatewise", kHasPresets},
        {"Roundel-1.28", kPlain},
        {"Stripel-0.96", kPlain},
        {"Stickling", kPlain},
        {"Portside V1.0", e.has_panels && e.has_usb_host},
        {"Plainview", e.has_vga && !e.has_usb_host},
        {"LDS1.5", e.has_vga && e.has_usb_host},
        {"ORCHARD", e.has_hdmi && !e.has_usb_host},
        {"HDMIUSB", kHdmiUsb},
        {"ORCHARD USB", kHdmiUsb},
        {"TALLIS DESK", kHdmiUsb},
        {"HDMIUSBI2S", kHdmiUsb},
    };
    for (const auto& [name, in_this_edition] : kBoards) {
        if (in_this_edition)
            KXPrintf("%s\r\n", name);
    }
}

// --- Applying one

const Preset& FindPreset(Text text)
{
    // An edition without presets refuses every name.
    const Preset* preset = kHasPresets ? MatchKeyword(text, kPresets) : nullptr;
    const bool is_tallis = preset && preset->wire == WireTallisDesk3;
    if (!preset || (is_tallis && !kHasTallisDesk3))
        error("Invalid board for this firmware");
    // Decided at run time, since the chip's package is not known from the edition. The board uses
    // GPIOs up to 47, and the 30-GPIO package ends at 29.
    if (is_tallis && rp2350a)
        error("RP350B chips only");
    // error() does not return, so preset is not null here. The reference is to the static table
    // and stays valid.
    return *preset;
}

// Configure asks before a wipe and prints the options, OptionReset also erases the library, and
// StartUp does neither and never wipes.
enum class Origin { Configure, OptionReset, StartUp };

// Goes back to the defaults, with this MOD buffer. True when that moved drive A:, and so took all of flash with it.
bool ResetWithModBuffer(int kb, Origin origin)
{
    // With a 192 KB buffer in use, a preset of 192 keeps the layout, while one of 0 or 512 changes
    // it. A fixed flash map does not depend on the buffer.
    const bool same_layout = FixedFlashMap || (Option.modbuff == (kb != 0) && Option.modbuffsize == kb);
    const bool wipe = !same_layout && origin != Origin::StartUp;
    if (wipe) {
        // Must come before any change: a refusal leaves for the prompt from inside this call, with
        // options and flash untouched.
        ConfirmNewFlashLayout();
        ResetAllFlash();
    } else {
        if (origin == Origin::OptionReset && FlashLibraryStored())
            EraseFlashLibrary();
        ResetOptions(true);
    }
    // Set after the reset, which would otherwise put the defaults back over them.
    Option.modbuff = kb != 0;
    Option.modbuffsize = kb;
    return wipe;
}

void Configure(Text text, Origin origin)
{
    if (checkstring(text, "LIST"))
        return ListBoards();
    // An unknown name ends in an error here, while nothing has been changed yet.
    const Preset* preset = AtStatementEnd(text) ? nullptr : &FindPreset(text);
    const bool wiped = ResetWithModBuffer(preset ? preset->mod_buffer_kb : 0, origin);
    if (preset) {
        preset->wire();
        std::strcpy(Option.platform, preset->platform);
        SaveOptions();
        if (origin != Origin::StartUp)
            printoptions();
        WaitForHardware(100'000);
    }
    if (origin == Origin::StartUp && IsSlatewise())
        SoftReset(RestartCode::PresetDetected);
    // A restart that itself followed a flash reset passes the same code on. Otherwise a board
    // detected at that start would replace it with Silent.
    const bool layout_is_new = wiped || CurrentRestartCode() == RestartCode::FlashReset;
    SoftReset(layout_is_new ? RestartCode::FlashReset : RestartCode::Silent);
}

// That board's keyboard controller sends a clock on GP27.
void TestTallisDesk3()
{
    constexpr unsigned kClockGpio = 27;
    gpio_init(kClockGpio);
    gpio_set_input_enabled(kClockGpio, true);
    gpio_pull_up(kClockGpio);
    const uint64_t deadline = time_us_64() + 200;
    // Also the level waited for: an even count waits for low, an odd one for high. An idle line,
    // held high by the pull-up, stays at 0 and a grounded one stops at 1; only a clock reaches 4
    // within the 200 microseconds.
    int levels_seen = 0; // low, high, low, high
    while (levels_seen < 4 && time_us_64() < deadline)
        levels_seen += gpio_get(kClockGpio) == levels_seen % 2;
    // Undone before configure, which restarts and does not come back.
    gpio_disable_pulls(kClockGpio);
    if (levels_seen == 4)
        configure(AsText("TALLIS DESK 3"), true);
}

} // namespace

void configure(Text text, bool automatic)
{
    Configure(text, automatic ? Origin::StartUp : Origin::Configure);
}

// Calls Configure directly, because the bool of configure cannot express this third origin.
void ResetBoard(Text text)
{
    Configure(text, Origin::OptionReset);
}

// CONFIGURE [board | LIST]
void cmd_configure()
{
    configure(cmdline, false);
}

void DetectBoard()
{
    // A preset records its platform, so the start after a detection stops here instead of
    // detecting and restarting again.
    if (!kHasPresets || *Option.platform)
        return;
    // The 30-GPIO package is left out because FindPreset would refuse the board on it with an
    // error.
    if (kHasTallisDesk3 && !rp2350a)
        TestTallisDesk3();
    TestSlatewise();
}

void ConfirmNewFlashLayout()
{
    KXPrintString("\r\nThis erases everything in flash including the A: drive - are you sure (Y/N) ? ");
    int key = KXgetchar();
    if (key == kKeyLineFeed) // the second half of the command's own line end
        key = KXgetchar();
    // Echoes the answer, but no control characters.
    if (IsPrintableKey(key))
        KXputchar(key);
    KXPrintString("\r\n");
    if (common::ToUpper(key) != 'Y')
        ReturnToPrompt();
}

} // namespace fw
