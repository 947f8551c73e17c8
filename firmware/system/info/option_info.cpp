// KX.INFO(OPTION word)

#include "firmware/interpreter/numeric_functions.h"
#include "firmware/interpreter/variables.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/system/console/console.h"
#include "firmware/system/info/info_tables.h"
#include "firmware/system/options/option_names.h"

namespace fw {

namespace {

void Autorun(Text /*text*/)
{
    if (Option.Autorun == 0 || Option.Autorun == kAutorunProgram)
        ReturnString(Option.Autorun ? "On" : "Off");
    else
        ReturnDigits(Option.Autorun);
}

const char* AudioOutputName()
{
    if (Option.AUDIO_L)
        return "PWM";
    if (Option.AUDIO_MISO_PIN)
        return "VS1053";
    if (Option.AUDIO_CLK_PIN)
        return "SPI";
    return Option.audio_i2s_bclk ? "I2S" : "NONE";
}

constexpr KeywordValue<int> kTypeNames[] = {
    {"Integer", kTypeInteger}, {"Float", kTypeFloat}, {"String", kTypeString}, {"None", kTypeAny}};

void KeyboardLayout(Text /*text*/)
{
    ReturnString(NameOf(kEdition.has_usb_host ? Option.USBKeyboard : Option.KeyboardConfig, kKeyboardNames));
}

constexpr Subcommand kRows[] = {
    {"ANGLE", [](Text) { ReturnString(useoptionangle ? "DEGREES" : "RADIANS"); }},
    {"AUDIO", [](Text) { ReturnString(AudioOutputName()); }},
    {"AUTOREFRESH", [](Text) { ReturnString(Option.Refresh ? "ON" : "OFF"); }},
    {"AUTORUN", Autorun},
    {"BASE", [](Text) { ReturnInteger(g_OptionBase); }},
    {"BREAK", [](Text) { ReturnInteger(BreakKey); }},
    {"CONSOLE", [](Text) { ReturnString(Option.DISPLAY_CONSOLE ? "Both" : "Serial"); }},
    {"DEFAULT", [](Text) { ReturnString(NameOf(DefaultType, kTypeNames)); }},
    {"EXPLICIT", [](Text) { ReturnString(OptionExplicit ? "On" : "Off"); }},
    {"FLASH SIZE", [](Text) { ReturnInteger(FlashSizeDetect()); }},
    {"HEIGHT", [](Text) { ReturnInteger(Option.Height); }},
    {"KEYBOARD", KeyboardLayout},
    {"SSID", [](Text) { ReturnString(Option.SSID); }},
    {"WIDTH", [](Text) { ReturnInteger(Option.Width); }},
};

} // namespace

void OptionInfo(Text word)
{
    DispatchSubcommand(word, kRows);
}

} // namespace fw
