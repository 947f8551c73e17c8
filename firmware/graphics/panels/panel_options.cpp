// OPTION LCDPANEL for the SPI and the parallel panels. The parsers only fill in the option record; an error on the way
// leaves nothing behind, because the prompt reloads the saved record.
#include "firmware/devices/pins/pin_config.h"
#include "firmware/graphics/panels/panels.h"
#include "firmware/interpreter/basic.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

constexpr int kMostArguments = 7;
constexpr int kDefaultContrast = 0xB1;
constexpr int kDefaultDataPin = 1;

// The type among `first` to `last` that the argument names, else kNoDisplay.
int FindType(Text name, DisplayType first, DisplayType last)
{
    // The search runs over the enum's values, so the types of one family must stay next to each
    // other. Entries without a width are passed over and cannot be chosen.
    for (int type = first; type <= last; ++type) {
        if (DetailsOf(type).width > 0 && checkstring(name, DetailsOf(type).name))
            return type;
    }
    return kNoDisplay;
}

PanelOrientation GetOrientation(Text text)
{
    static constexpr KeywordValue<PanelOrientation> kNames[] = {
        {"L", kLandscape},        {"LANDSCAPE", kLandscape},      {"P", kPortrait},
        {"PORTRAIT", kPortrait},  {"RL", kReverseLandscape},      {"RLANDSCAPE", kReverseLandscape},
        {"RP", kReversePortrait}, {"RPORTRAIT", kReversePortrait}};
    const auto* row = MatchKeyword(text, kNames);
    if (!row)
        error("Orientation");
    return row->value;
}

// Refuses too few arguments, and also an even items(), however many arguments there are.
void RequireArguments(const Arguments& args, int count)
{
    if (args.size() < count || args.items() % 2 == 0)
        StandardError(Err::ArgumentCount);
}

void CheckBacklightSlice(int pin)
{
    // Both channels of a PWM slice share one frequency, so a backlight on the slice used for audio
    // would disturb the sound.
    if (PinRow(pin).PwmSlice() == Option.AUDIO_SLICE)
        error("Channel in use for Audio");
}

// Any other word in its place leaves the setting as it was.
void ReadInvert(const Arguments& args, int position)
{
    if (!args.Has(position))
        Option.BGR = 0;
    else if (args.Is(position, "INVERT"))
        Option.BGR = 1;
}

// The sixth argument of an SPI panel; returns the backlight pin, or 0.
int ReadPanelSetting(const Arguments& args, int type)
{
    constexpr int kPosition = 5;
    // The same position means contrast for the N5110, column offset for the SSD1306 and backlight
    // pin for colour panels. The two settings are written for each type, so that no value of an
    // earlier panel stays behind.
    Option.LCDVOP = type == kN5110 ? args.Int(kPosition, 0, 255, kDefaultContrast) : kDefaultContrast;
    Option.I2Coffset = type == kSSD1306SPI ? args.Int(kPosition, 0, 10, 0) : 0;
    if (IsSpiMonoPanel(type) || !args.Has(kPosition))
        return 0;
    const int backlight = getpinarg(args[kPosition]);
    CheckPinIsFree(backlight);
    CheckBacklightSlice(backlight);
    return backlight;
}

// Needed besides the test for free pins: a pin named twice in one statement is still free both
// times. 0 stands for no pin and may repeat.
void CheckPinsDiffer(std::initializer_list<int> pins)
{
    for (const int pin : pins) {
        if (pin != 0 && std::ranges::count(pins, pin) > 1)
            error("Duplicated pin");
    }
}

int GetUnusedPin(Text text)
{
    const int pin = getpinarg(text);
    if (!PinIs(pin, PinMode::Off))
        StandardError(Err::PinInUse, pin, pin);
    return pin;
}

void CheckGpiosAreFree(int first, int count)
{
    // Works on GPIO numbers, which codemap turns into the pin numbers that the check wants.
    for (int gpio = first; gpio < first + count; ++gpio)
        CheckPinIsFree(codemap(gpio));
}

} // namespace

// name, orientation, CD, RESET [, CS [, contrast | offset | backlight [, INVERT]]]
void ConfigDisplaySPI(Text text)
{
    const Arguments args(text, kMostArguments);
    int type = FindType(args[0], kILI9163, kST7920);
    if (type == kNoDisplay && kEdition.has_buffered_panels)
        type = FindType(args[0], kST7796SPBUFF, kST7789_320BUFF);
    // A name that is not an SPI panel is no error here; the record stays as it is.
    if (type == kNoDisplay)
        return;
    // A negative block means that the panel has no SPI channel to itself. Buffered panels insist
    // on one; the others can also use the system SPI, if that is configured.
    if (IsBufferedSpiPanel(type) && PanelOwnSpiBlock() < 0)
        error("Buffered drivers need a dedicated SPI channel");
    if (!Option.SYSTEM_CLK && PanelOwnSpiBlock() < 0)
        StandardError(Err::NoSystemSpi);
    // The ST7920 is given without a chip select, so its statement ends after the reset pin and
    // none of the later arguments are read.
    const bool has_chip_select = type != kST7920;
    RequireArguments(args, has_chip_select ? 5 : 4);

    const int orientation = args.Has(1) ? GetOrientation(args[1]) : kLandscape;
    Option.DISPLAY_ORIENTATION = StoresTurnedOrientation(type) ? (orientation + 2) % 4 : orientation;
    const int command_data = getpinarg(args[2]);
    const int reset = getpinarg(args[3]);
    const int chip_select = has_chip_select ? getpinarg(args[4]) : 0;
    const int backlight = has_chip_select ? ReadPanelSetting(args, type) : 0;
    if (has_chip_select) {
        CheckPinIsFree(chip_select);
        Option.LCD_CS = chip_select;
        ReadInvert(args, 6);
    }
    CheckPinIsFree(command_data);
    CheckPinIsFree(reset);
    CheckPinsDiffer({command_data, reset, chip_select, backlight});

    Option.DISPLAY_TYPE = type;
    Option.LCD_CD = command_data;
    Option.LCD_Reset = reset;
    Option.DISPLAY_BL = backlight;
    // These types draw into memory, so refreshing is switched on with them.
    if (IsSpiMonoPanel(type) || IsBufferedSpiPanel(type))
        Option.Refresh = 1;
}

// name, orientation [, backlight [, DC [, NORESET [, INVERT [, first data pin]]]]]
void ConfigDisplaySSD(Text text)
{
    const Arguments args(text, kMostArguments);
    // Counted before the name is looked up, so a statement with a single argument fails here
    // whatever type it names.
    RequireArguments(args, 2);
    int type = FindType(args[0], kSSD1963_4, kILI9486_16);
    if (type == kNoDisplay && kEdition.has_buffered_panels)
        type = FindType(args[0], kSSD1963_5_12BUFF, kSSD1963_7_BUFF);
    if (type == kNoDisplay)
        return;
    const bool buffered = IsBufferedParallelPanel(type);
    const int bus_width = buffered ? BufferedBusWidth(type) : Has16BitBus(type) ? 16 : 8;
    // The seventh argument, the first data pin, is accepted only on an RP2350 that is not the A
    // variant.
    if (args.size() == kMostArguments && (!kEdition.is_rp2350 || rp2350a))
        StandardError(Err::ArgumentCount);

    Option.DISPLAY_ORIENTATION = GetOrientation(args[1]);
    Option.SSD_DATA = args.Has(6) ? getpinarg(args[6]) : kDefaultDataPin;
    ReadInvert(args, 5);
    // The data lines are consecutive GPIOs: the first one given, then as many as the bus is wide.
    CheckGpiosAreFree(GpioOf(Option.SSD_DATA), bus_width);

    Option.DISPLAY_BL = args.Has(2) ? GetUnusedPin(args[2]) : 0;
    if (Option.DISPLAY_BL)
        CheckBacklightSlice(Option.DISPLAY_BL);

    // The write strobe, the read strobe and the reset line follow DC.
    const int first_control = args.Has(3) ? GpioOf(GetUnusedPin(args[3])) : bus_width > 8 ? 16 : 13;
    const bool has_reset = !args.Is(4, "NORESET");
    CheckGpiosAreFree(first_control, has_reset ? 4 : 3);
    // These four are GPIO numbers, unlike SSD_DATA and DISPLAY_BL, which hold pin numbers. GPIO 0
    // is a real line, so a missing reset is -1, while a missing backlight is 0.
    Option.SSD_DC = first_control;
    Option.SSD_WR = first_control + 1;
    Option.SSD_RD = first_control + 2;
    Option.SSD_RESET = has_reset ? first_control + 3 : -1;

    Option.DISPLAY_TYPE = type;
    // Clears the pins of an SPI panel, which a parallel one does not use.
    Option.LCD_CD = Option.LCD_CS = Option.LCD_Reset = 0;
    Option.TOUCH_XZERO = Option.TOUCH_YZERO = 0;
    if (buffered)
        Option.Refresh = 1;
}

} // namespace fw
