/*
 * Prints the stored options as OPTION lines, largely leaving out those that still have their usual
 * value. printoptions runs the steps of kListing in order, and these steps share the global Option
 * record, which the code here reads but never changes. A step either prints a whole line with
 * ListOption or ListPinOption, or opens one with BeginOptionLine, adds its arguments piece by
 * piece and closes it with EndOptionLine. Where a later argument has to be shown, an earlier one
 * left at its default is often printed as an empty field, so that positions still match the
 * statement.
 */
#include "firmware/system/options/option_listing.h"

#include "firmware/devices/pins/pin_table.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/network/network.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/console/console.h"
#include "firmware/system/console/console_screen.h"
#include "firmware/system/edition_steps.h"
#include "firmware/system/options/option_names.h"
#include "firmware/system/options/option_store.h"
#include "firmware/usb/usb.h"

#include <algorithm>
#include <cstring>

namespace fw {

namespace {

const char* PinName(int pin)
{
    return PinRow(pin).name;
}

// --- The console, the buses and the language

void ListSerialConsole()
{
    if (!Option.SerialConsole)
        return;
    BeginOptionLine("SERIAL CONSOLE");
    // The field packs the port number together with a flag: the mask takes out the port, and
    // kSerialConsoleWithUsb adds BOTH.
    KXPrintf("COM%d,", Option.SerialConsole & kSerialConsolePortMask);
    PrintPinNames({Option.SerialTX, Option.SerialRX});
    if (Option.SerialConsole & kSerialConsoleWithUsb)
        KXPrintString(",BOTH");
    EndOptionLine();
}

void ListSystemBuses()
{
    // The clock pin alone tells whether the SPI bus is configured, as the SDA pin does for I2C
    // below.
    if (Option.SYSTEM_CLK)
        ListPinOption("SYSTEM SPI", {Option.SYSTEM_CLK, Option.SYSTEM_MOSI, Option.SYSTEM_MISO});
    if (!Option.SYSTEM_I2C_SDA)
        return;
    BeginOptionLine("SYSTEM I2C");
    PrintPinNames({Option.SYSTEM_I2C_SDA, Option.SYSTEM_I2C_SCL});
    if (Option.SYSTEM_I2C_SLOW)
        KXPrintString(", SLOW");
    EndOptionLine();
}

void ListAutorun()
{
    if (!Option.Autorun)
        return;
    BeginOptionLine("AUTORUN ");
    // ON has a value of its own in the field; another non-zero value is a flash slot. Slot 3 with
    // NORESET ends in "3,NORESET".
    if (Option.Autorun == kAutorunProgram)
        KXPrintString("ON");
    else
        KXPrintf("%d", Option.Autorun);
    if (Option.NoReset)
        KXPrintString(",NORESET");
    EndOptionLine();
}

void ListSimpleSettings()
{
    // 2 << 20 is 2097152 bytes, or 2 MB. Another size is listed, in bytes.
    constexpr uint32_t kUsualFlashSize = 2 << 20;
    if (Option.Baudrate != kDefaultBaudRate)
        ListOption("BAUDRATE", Option.Baudrate);
    if (Option.FlashSize != kUsualFlashSize)
        ListOption("FLASH SIZE", Option.FlashSize);
    // Printed directly because the size is shown in hexadecimal, while ListOption writes decimal.
    if (FlashLibraryStored())
        KXPrintf("OPTION LIBRARY_FLASH_SIZE  %X\r\n", Option.LIBRARY_FLASH_SIZE);
    // Only 1 and 2 have a word; other values are passed over.
    if (Option.Invert == 1 || Option.Invert == 2)
        ListOption("CONSOLE", Option.Invert == 1 ? "INVERT" : "AUTO");
    if (Option.ColourCode == 1)
        ListOption("COLOURCODE", "ON");
    // Tested for non-zero, not for 1, because the field holds the character '_' when the option is
    // on.
    if (Option.continuation)
        ListOption("CONTINUATION LINES", "ON");
    if (Option.PWM == 1)
        ListOption("POWER PWM", "ON");
    // Only lower and upper case are listed; title case prints nothing.
    if (Option.Listcase == kLowerCase || Option.Listcase == kUpperCase)
        ListOption("CASE", NameOf(Option.Listcase, kListCaseNames));
    if (Option.Tab != kDefaultTab)
        ListOption("TAB", Option.Tab);
}

void ListDefaultColours()
{
    if (Option.DefaultFC == kDefaultForeground && Option.DefaultBC == kBlack)
        return;
    BeginOptionLine("DEFAULT COLOURS");
    // NameOf gives an empty string for a colour without a name, and that part of the line is then
    // left out.
    const std::string_view foreground = NameOf(Option.DefaultFC, kDefaultColourNames);
    if (!foreground.empty())
        KXPrintf("%s,%s", foreground.data(), foreground == "WHITE" || foreground == "RUST" ? " " : "");
    if (const char* background = NameOf(Option.DefaultBC, kDefaultColourNames); *background)
        KXPrintf(" %s", background);
    EndOptionLine();
}

void ListQuince()
{
    if (Option.special == 1)
        ListOption("QUINCE PLUS 2", "ON");
}

void ListKeyboardAndMouse()
{
    const int kind = Option.KeyboardConfig;
    if (IsPs2Keyboard(kind)) {
        BeginOptionLine("KEYBOARD");
        KXPrintString(NameOf(kind, kKeyboardNames));
        // The four numbers are printed together or not at all: one that differs from its default
        // brings out the rest. The repeat field packs the delay in its upper bits and the rate in
        // its lower ones, so it is split for printing.
        if (Option.capslock || Option.numlock != 1 || Option.repeat != kDefaultKeyRepeat)
            KXPrintf(", %d, %d, %d, %d", Option.capslock, Option.numlock, Option.repeat >> kKeyDelayShift,
                     Option.repeat & kKeyRateMask);
        EndOptionLine();
    }
    // Both pins must be the usual ones to stay unlisted; moving one of them lists the pair.
    const bool usual_pins =
        Option.KEYBOARD_CLOCK == kDefaultKeyboardClockPin && Option.KEYBOARD_DATA == kDefaultKeyboardDataPin;
    if (kind != kNoKeyboard && !usual_pins && (Option.KEYBOARD_CLOCK || Option.KEYBOARD_DATA))
        ListPinOption("KEYBOARD PINS", {Option.KEYBOARD_CLOCK, Option.KEYBOARD_DATA});
    if (Option.MOUSE_CLOCK)
        ListPinOption("MOUSE", {Option.MOUSE_CLOCK, Option.MOUSE_DATA});
    // These two kinds are not PS/2, so their line has only the name, without lock and repeat
    // numbers.
    if (kind == kKeyboardI2C || kind == kKeyboardSlatewise)
        ListOption("KEYBOARD", NameOf(kind, kKeyboardNames));
}

void ListChip()
{
    if (Option.NoHeartbeat)
        ListOption("HEARTBEAT", "OFF");
    if (Option.AllPins)
        ListOption("ZEDU", "OFF");
    // Printed without a condition, so the speed is listed even when it was never changed.
    ListOption("CPUSPEED (KHz)", Option.CPU_Speed);
}

// --- The display

void ListPanelConsole()
{
    // One argument of the statement: whether it differs from its default, the format that prints
    // it with its own leading comma, and its value.
    struct Item {
        bool changed;
        const char* format;
        int value;
    };
    // The order must be that of the arguments of LCDPANEL CONSOLE. The last format has no
    // conversion, so printf ignores the 0 passed with it.
    const Item items[] = {
        {Option.DefaultFont != DefaultConsoleFont(), "%d", FontNumberOf(Option.DefaultFont)},
        {Option.DefaultFC != kDefaultForeground, ", %X", Option.DefaultFC},
        {Option.DefaultBC != kBlack, ", %X", Option.DefaultBC},
        {Option.BackLightLevel != kFullBacklight, ", %d", Option.BackLightLevel},
        {Option.NoScroll != 0, ",NOSCROLL", 0},
    };
    BeginOptionLine("LCDPANEL CONSOLE");
    // Goes on while this item or a later one has changed, so trailing defaults are dropped. Font 3
    // and backlight 50 with the usual colours print "3,,, 50". At the end of the table the range
    // is empty, any_of gives false and the loop stops.
    for (const Item* item = items; std::any_of(item, std::end(items), [](Item i) { return i.changed; }); ++item)
        KXPrintf(item->changed ? item->format : ",", item->value);
    EndOptionLine();
}

void ListConsoleSize()
{
    if (Option.DISPLAY_CONSOLE == 1)
        ListPanelConsole();
    // Height comes before width, and a change in either prints both.
    if (Option.Height != kDefaultConsoleLines || Option.Width != kDefaultConsoleColumns)
        ListOption("DISPLAY", Option.Height, Option.Width);
}

void PrintSpiPanelPins(int type)
{
    constexpr int kUnlistedContrast = 200;
    KXPrintf(",%s,%s", PinName(Option.LCD_CD), PinName(Option.LCD_Reset));
    // The ST7920 is listed without a chip select.
    if (type != kST7920)
        KXPrintf(",%s", PinName(Option.LCD_CS));
    if (IsSpiColourPanel(type)) {
        // INVERT follows the backlight pin, so when only INVERT is set the backlight is printed as
        // an empty field: ",,INVERT".
        if (Option.DISPLAY_BL || Option.BGR)
            KXPrintf(",%s", Option.DISPLAY_BL ? PinName(Option.DISPLAY_BL) : "");
        if (Option.BGR)
            KXPrintString(",INVERT");
    }
    if (type == kN5110 && Option.LCDVOP != kUnlistedContrast)
        KXPrintf(", %d", Option.LCDVOP);
}

// Backlight, DC, reset, INVERT and first data pin, each left empty while it is the usual one.
void PrintParallelPanelPins(int type)
{
    const bool usual_dc = Option.SSD_DC == (Has16BitBus(type) ? 16 : 13);
    const bool usual_reset = Option.SSD_RESET == (Has16BitBus(type) ? 19 : 16);
    // The data pin is compared through PINMAP because it is stored as a pin number, while DC and
    // reset above are stored as GPIO numbers.
    const bool usual_data = Option.SSD_DATA == PINMAP[0];
    const bool all_usual = usual_dc && usual_reset && usual_data;

    if (Option.DISPLAY_BL || !all_usual)
        KXPrintf(",%s", Option.DISPLAY_BL ? PinName(Option.DISPLAY_BL) : "");
    if (all_usual) {
        if (Option.BGR)
            KXPrintString(",,INVERT");
        return;
    }
    // With the usual DC the format is a bare comma, and printf ignores the number passed with it.
    KXPrintf(usual_dc ? "," : ",GP%d", Option.SSD_DC);
    // The remaining fields are positional, so empty ones are needed if something comes after them.
    // If only the data pin is unusual, and there is no backlight or INVERT, four empty fields come
    // before its name.
    const bool more_follows = Option.BGR || !usual_data;
    if (Option.SSD_RESET < 0 || more_follows)
        KXPrintString(Option.SSD_RESET < 0 ? ",NORESET" : ",");
    if (more_follows)
        KXPrintString(Option.BGR ? ",INVERT" : ",");
    if (!usual_data)
        KXPrintf(",%s", PinName(Option.SSD_DATA));
}

void ListPanel()
{
    const int type = Option.DISPLAY_TYPE;
    // A user display has its own statement and lists the current resolution instead of pins.
    if (type == kUserDisplay)
        return ListOption("LCDPANEL USER", HRes, VRes);
    // kMode1 to kMode7 are not listed as panels. The range test needs their type numbers to stay
    // consecutive.
    if (type == kNoDisplay || (type >= kMode1 && type <= kMode7))
        return;
    BeginOptionLine("LCDPANEL");
    KXPrintString(DetailsOf(type).name);
    // Types from kVirtualC upwards are listed without an orientation, so a new type's place in the
    // numbering matters.
    if (type < kVirtualC)
        KXPrintf(", %s", OrientationName(type, Option.DISPLAY_ORIENTATION));
    if (IsSpiPanel(type))
        PrintSpiPanelPins(type);
    else if (IsParallelPanel(type))
        PrintParallelPanelPins(type);
    if ((type == kSSD1306I2C || type == kSSD1306SPI) && Option.I2Coffset)
        KXPrintf(", %d", Option.I2Coffset);
    EndOptionLine();
}

void ListBacklights()
{
    // A Slatewise board has separate levels for keyboard and screen, listed when non-zero. Other
    // boards have one level, listed when it is not full.
    if (!IsSlatewise()) {
        if (Option.BackLightLevel != kFullBacklight)
            ListOption("LCD BACKLIGHT", Option.BackLightLevel);
        return;
    }
    if (Option.BACKLIGHT_KBD)
        ListOption("BACKLIGHT KBD", Option.BACKLIGHT_KBD);
    if (Option.BACKLIGHT_LCD)
        ListOption("BACKLIGHT LCD", Option.BACKLIGHT_LCD);
}

void ListTouch()
{
    if (!Option.TOUCH_CS)
        return;
    const bool capacitive = Option.TOUCH_CAP != kTouchResistive;
    BeginOptionLine("TOUCH");
    // The two kinds list their pins in opposite order: interrupt first for a capacitive
    // controller, chip select first for a resistive one.
    if (capacitive) {
        KXPrintString(Option.TOUCH_CAP == kTouchGT911 ? "GT911 " : "FT6336 ");
        PrintPinNames({Option.TOUCH_IRQ, Option.TOUCH_CS});
    } else {
        PrintPinNames({Option.TOUCH_CS, Option.TOUCH_IRQ});
    }
    // A capacitive controller has its threshold after the click pin, so without a click pin an
    // empty field keeps the place: ",,40" for a threshold of 40.
    if (Option.TOUCH_Click || capacitive)
        KXPrintf(",%s", Option.TOUCH_Click ? PinName(Option.TOUCH_Click) : "");
    if (capacitive)
        KXPrintf(",%d", Option.THRESHOLD_CAP);
    EndOptionLine();

    // Calibration is a GUI statement, so the line has no OPTION in front. The scales are printed
    // as whole numbers of ten-thousandths, cut off and not rounded: 0.0625 gives 625.
    if (Option.TOUCH_XZERO || Option.TOUCH_YZERO)
        KXPrintf("GUI CALIBRATE %d, %d, %d, %d, %d\r\n", Option.TOUCH_SWAPXY, Option.TOUCH_XZERO, Option.TOUCH_YZERO,
                 int(Option.TOUCH_XSCALE * 10000), int(Option.TOUCH_YSCALE * 10000));
}

void ListGuiControls()
{
    if (Option.MaxCtrls)
        ListOption("GUI CONTROLS", Option.MaxCtrls - 1);
}

// --- The network

void ListWifi()
{
    // An empty network name means that WiFi is not set up.
    if (!*Option.SSID)
        return;
    BeginOptionLine("WIFI");
    KXPrintf("%s, ", Option.SSID);
    // Prints one star for each character of the password, so the real one has to be put in before
    // the line is used again.
    for (size_t stars = std::strlen(Option.PASSWORD); stars > 0; --stars)
        KXputchar('*');
    KXPrintf(", %s", Option.hostname);
    // Address, mask and gateway go together: the address decides whether the three are shown.
    if (*Option.ipaddress)
        KXPrintf(", %s, %s, %s", Option.ipaddress, Option.mask, Option.gateway);
    // This is not a template, so the body is compiled in all editions and the names in it must be
    // declared even where has_network is false.
    if constexpr (kEdition.has_network) {
        if (Option.wifi_country_code)
            KXPrintf(", %s", wifi_country_to_string(Option.wifi_country_code));
    }
    EndOptionLine();
}

// Port 0 means that the server is off and prints nothing. The timeout is added only when it is not
// the usual one.
void ListServer(const char* keyword, int port, int timeout_ms)
{
    if (port && timeout_ms == kDefaultServerTimeoutMs)
        ListOption(keyword, port);
    else if (port)
        ListOption(keyword, port, timeout_ms);
}

void ListServers()
{
    ListServer("TCP SERVER PORT", Option.TCP_PORT, Option.ServerResponceTime);
    ListServer("UDP SERVER PORT", Option.UDP_PORT, Option.UDPServerResponceTime);
    if (Option.Telnet != kTelnetOff)
        ListOption("TELNET CONSOLE", NameOf(Option.Telnet, kTelnetModeNames));
    if (Option.disabletftp == 1)
        ListOption("TFTP", "OFF");
}

void ListRadioPins()
{
    if (Option.CYW43_ON)
        ListPinOption("CYW43 PINS", {Option.CYW43_ON, Option.CYW43_D, Option.CYW43_CS, Option.CYW43_CLK});
}

// --- The other devices

void ListSdCard()
{
    // An SD card with a clock pin of its own lists its four pins; one with only a chip select
    // lists just that.
    if (Option.SD_CLK_PIN && Option.SD_CS) {
        BeginOptionLine("SDCARD");
        PrintPinNames({Option.SD_CS, Option.SD_CLK_PIN, Option.SD_MOSI_PIN, Option.SD_MISO_PIN}, ", ");
        EndOptionLine();
    } else if (Option.SD_CS) {
        ListPinOption("SDCARD", {Option.SD_CS});
    }
    if (Option.CombinedCS)
        ListOption("SDCARD", "COMBINED CS");
}

void ListAudio()
{
    // The tests run in order and the first match names the kind of output: a left pin, then I2S,
    // then a clock pin. With a clock pin, VS1053 needs both DCS and MISO, and otherwise it is
    // plain SPI.
    if (Option.AUDIO_L) {
        BeginOptionLine("AUDIO");
        PrintPinNames({Option.AUDIO_L, Option.AUDIO_R});
    } else if (Option.audio_i2s_bclk) {
        BeginOptionLine("AUDIO I2S");
        PrintPinNames({Option.audio_i2s_bclk, Option.audio_i2s_data});
    } else if (!Option.AUDIO_CLK_PIN) {
        // Returns here, because the text after the chain would otherwise be printed with no line
        // in front of it. That text also ends the line, so EndOptionLine is not called.
        return;
    } else if (Option.AUDIO_DCS_PIN && Option.AUDIO_MISO_PIN) {
        BeginOptionLine("AUDIO VS1053");
        PrintPinNames({Option.AUDIO_CLK_PIN, Option.AUDIO_MOSI_PIN, Option.AUDIO_MISO_PIN, Option.AUDIO_CS_PIN,
                       Option.AUDIO_DCS_PIN, Option.AUDIO_DREQ_PIN, Option.AUDIO_RESET_PIN});
    } else {
        BeginOptionLine("AUDIO SPI");
        PrintPinNames({Option.AUDIO_CS_PIN, Option.AUDIO_CLK_PIN, Option.AUDIO_MOSI_PIN});
    }
    // A comment, so that the line can be typed again.
    KXPrintf("', ON PWM CHANNEL %d\r\n", Option.AUDIO_SLICE);
}

void ListRtcAndCounting()
{
    if (Option.RTC)
        ListOption("RTC AUTO", "ENABLE");
    const std::initializer_list<int> pins = {Option.INT1pin, Option.INT2pin, Option.INT3pin, Option.INT4pin};
    // The order counts as well: the default pins in another sequence are listed, since each
    // position belongs to its own counter.
    if (!std::ranges::equal(pins, kDefaultCountingPins))
        ListPinOption("COUNT", pins);
}

void ListGps()
{
    if (!Option.GPSTX)
        return;
    BeginOptionLine("GPS");
    PrintPinNames({Option.GPSTX, Option.GPSRX});
    if (Option.GPSBaud != kDefaultGpsBaudRate)
        KXPrintf(", %u", Option.GPSBaud);
    EndOptionLine();
}

void ListCompilerAndPrintScreen()
{
    if (Option.Compile == 1 || Option.Compile == 2)
        ListOption("COMPILE", NameOf(Option.Compile, kCompileModeNames));
    // 1 is PNG in the table that OPTION PRINTSCREEN FORMAT reads; BMP, stored as 0, is not listed.
    if (Option.PrintScreenFormat == 1)
        ListOption("PRINTSCREEN FORMAT", "PNG");
}

void ListModBuffer()
{
    // With a fixed flash map MODBUFF cannot be changed, so no line is printed for it.
    if (!Option.modbuff || FixedFlashMap)
        return;
    BeginOptionLine("MODBUFF ENABLE ");
    // The default size is left out, because ENABLE without a number selects it again.
    if (Option.modbuffsize != kDefaultModBufferKb)
        KXPrintf("%d", Option.modbuffsize);
    EndOptionLine();
}

void ListFunctionKeys()
{
    // Only these keys are looked at. The printed number is the distance from F1 plus one, which
    // needs consecutive key codes: kKeyF5 gives 4 + 1 = 5.
    for (const int key : {kKeyF1, kKeyF5, kKeyF6, kKeyF7, kKeyF8, kKeyF9}) {
        if (const char* text = FunctionKeyText(key); *text)
            KXPrintf("OPTION F%d %s\r\n", key - kKeyF1 + 1, text);
    }
}

void ListPlatformFontAndPsram()
{
    // A first byte of 0xFF is what erased flash reads as, so it counts as no name, like an empty
    // string.
    if (*Option.platform && *Option.platform != '\xFF')
        ListOption("PLATFORM", Option.platform);
    if (Option.DefaultFont != kDefaultFontCode)
        ListOption("DEFAULT FONT", FontNumberOf(Option.DefaultFont), FontScaleOf(Option.DefaultFont));
    if (Option.PSRAM_CS_PIN)
        ListPinOption("PSRAM PIN", {Option.PSRAM_CS_PIN});
}

// The order here is the order of the printed lines. Steps that exist only in some editions go
// through OnlyIf; the others decide from the record whether to print.
constexpr Step kListing[] = {
    PrintBanner,
    ListSerialConsole,
    ListSystemBuses,
    ListAutorun,
    ListSimpleSettings,
    ListDefaultColours,
    ListQuince,
    ListKeyboardAndMouse,
    OnlyIf(kEdition.has_usb_host, ListUsbOptions),
    ListChip,
    ListConsoleSize,
    ListPanel,
    ListBacklights,
    OnlyIf(kEdition.has_panels, ListTouch),
    OnlyIf(kEdition.has_network, ListWifi),
    OnlyIf(kEdition.has_network, ListServers),
    ListGuiControls,
    ListSdCard,
    ListAudio,
    ListRtcAndCounting,
    ListGps,
    ListCompilerAndPrintScreen,
    ListModBuffer,
    ListFunctionKeys,
    ListPlatformFontAndPsram,
    ListRadioPins,
};

} // namespace

void printoptions()
{
    RunSteps(kListing);
}

// Leaves the line open after a trailing space, so each call needs a matching EndOptionLine or
// other text that ends the line.
void BeginOptionLine(const char* keyword)
{
    KXPrintf("OPTION %s ", keyword);
}

void PrintPinNames(std::initializer_list<int> pins, const char* separator)
{
    // The loop variable has to be a reference: the first pin is recognised by its address, which a
    // copy would not share. Comparing values instead would go wrong for a pin that occurs twice.
    for (const int& pin : pins)
        KXPrintf("%s%s", &pin == pins.begin() ? "" : separator, PinName(pin));
}

void EndOptionLine()
{
    KXPrintString("\r\n");
}

void ListOption(const char* keyword, const char* word)
{
    KXPrintf("OPTION %s %s\r\n", keyword, word);
}

// An overload for numbers; the type of the second argument chooses between this and the one for
// words.
void ListOption(const char* keyword, int number)
{
    KXPrintf("OPTION %s %d\r\n", keyword, number);
}

void ListOption(const char* keyword, int first, int second)
{
    KXPrintf("OPTION %s %d, %d\r\n", keyword, first, second);
}

void ListPinOption(const char* keyword, std::initializer_list<int> pins)
{
    BeginOptionLine(keyword);
    PrintPinNames(pins);
    EndOptionLine();
}

} // namespace fw
