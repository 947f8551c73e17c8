// KX.HRES, KX.ERRNO and the other values that the tokeniser turns into ~( with a letter, and POS.
#include "common/text/ascii.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/numeric_functions.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/devices/buses/i2c_bus.h"
#include "firmware/devices/sensors/one_wire.h"
#include "firmware/network/network.h"
#include "firmware/devices/steppers/steppers.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/boot/restart.h"
#include "firmware/system/console/console.h"
#include "firmware/system/interrupts/interrupts.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/statement_calls.h"

namespace fw {

namespace {

consteval char Letter(std::string_view name)
{
    char letter = 'A';
    while (overlaid_functions.at(letter - 'A') != name)
        ++letter;
    return letter;
}

int TakeNumber(std::string_view& text)
{
    int number = 0;
    for (; !text.empty() && common::IsDigit(text[0]); text.remove_prefix(1))
        number = number * 10 + (text[0] - '0');
    if (text.starts_with('.'))
        text.remove_prefix(1);
    return number;
}

int ConsoleColumns()
{
    return Option.DISPLAY_CONSOLE ? HRes / GetFontWidth(gui_font) : Option.Width;
}

int ConsoleLines()
{
    return Option.DISPLAY_CONSOLE ? VRes / GetFontHeight(gui_font) : Option.Height;
}

// Only some editions have these.
void ReturnNetworkValue(char letter)
{
    if constexpr (kEdition.has_network) {
        ReturnString(StringView(letter == Letter("KX.MESSAGE$")   ? messagebuff
                                : letter == Letter("KX.ADDRESS$") ? addressbuff
                                                                  : topicbuff));
    } else {
        ReturnString("");
    }
}

int GcodeBufferSpace()
{
    if constexpr (kEdition.is_rp2350)
        return stepper_gcode_buffer_space();
    return -1;
}

} // namespace

// "7.01.02" is 7.0102. A test build ("b3") or a release candidate ("RC3") ranks below the release.
double FirmwareVersionNumber()
{
    constexpr int kReleaseRank = 99;
    constexpr int kFirstCandidateRank = 50;
    std::string_view text = kFirmwareVersion;
    const int major = TakeNumber(text);
    const int minor = TakeNumber(text);
    const int patch = TakeNumber(text);
    int rank = kReleaseRank;
    if (!text.empty()) {
        const bool candidate = common::StartsWithIgnoringCase(text, "RC");
        text.remove_prefix(candidate ? 2 : 1);
        rank = TakeNumber(text) + (candidate ? kFirstCandidateRank : 0);
    }
    return (major * 1000000 + minor * 10000 + patch * 100 + rank) / 1e6;
}

void fun_tilde()
{
    switch (const char letter = static_cast<char>(*SkipSpaces(ep))) {
    case Letter("KX.HRES"): return ReturnInteger(HRes);
    case Letter("KX.VRES"): return ReturnInteger(VRes);
    case Letter("KX.VER"): return ReturnFloat(FirmwareVersionNumber());
    case Letter("KX.I2C"): return ReturnInteger(kxI2Cvalue);
    case Letter("KX.FONTHEIGHT"): return ReturnInteger(GetFontHeight(gui_font));
    case Letter("KX.FONTWIDTH"): return ReturnInteger(GetFontWidth(gui_font));
    case Letter("KX.PS2"): return ReturnInteger(PS2code);
    case Letter("KX.HPOS"): return ReturnInteger(CurrentX);
    case Letter("KX.VPOS"): return ReturnInteger(CurrentY);
    case Letter("KX.ONEWIRE"): return ReturnInteger(kxOWvalue);
    case Letter("KX.Errno"): return ReturnInteger(KXerrno);
    case Letter("KX.ErrMsg$"): return ReturnString(KXErrMsg);
    case Letter("KX.WATCHDOG"): return ReturnInteger(WatchdogSet);
    case Letter("KX.DEVICE$"): return ReturnString(DeviceName());
    case Letter("KX.CMDLINE$"): return ReturnString(StringView(cmdlinebuff));
    case Letter("KX.MESSAGE$"):
    case Letter("KX.ADDRESS$"):
    case Letter("KX.TOPIC$"): return ReturnNetworkValue(letter);
    case Letter("KX.FLAGS"): return ReturnInteger(static_cast<int64_t>(g_flag));
    case Letter("KX.DISPLAY"): return ReturnInteger(Option.DISPLAY_CONSOLE != 0);
    case Letter("KX.WIDTH"): return ReturnInteger(ConsoleColumns());
    case Letter("KX.HEIGHT"): return ReturnInteger(ConsoleLines());
    case Letter("KX.PERSISTENT"): return ReturnInteger(_persistent);
    case Letter("KX.CODE"): return ReturnInteger(GcodeBufferSpace());
    case Letter("KX.ErrLine"): return ReturnInteger(KXerrline);
    default: return ReturnInteger(-1);
    }
}

void fun_pos()
{
    ReturnInteger(KXCharPos);
}

} // namespace fw
