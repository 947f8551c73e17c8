// The options that are not stored: each sets a flag of the part that obeys it, and lasts until RUN, NEW or a restart.

#include "firmware/devices/pins/analogue.h"
#include "firmware/graphics/colours.h"
#include "firmware/interpreter/numeric_functions.h"
#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sound/sound.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_forms.h"
#include "firmware/system/profiler/profiler.h"
#include "firmware/system/time/clock.h"

#include <bit>

namespace fw {

namespace {

// OPTION SYMBOLS OFF. Preparing the program has acted on it already.
void Symbols(Text text)
{
    if (!checkstring(text, "OFF"))
        SyntaxError();
    if (!CurrentLinePtr)
        error("Invalid at command prompt");
    if (CurrentLinePtr != SymOffLine)
        error("Must be at the top of the program");
}

// OPTION BASE 0 | 1
void Base(Text text)
{
    if (g_DimUsed)
        error("Must be before DIM or LOCAL");
    g_OptionBase = getint(text, 0, 1);
}

// OPTION PROFILING ON [, SAMPLE [, size]] | OFF
void Profiling(Text text)
{
    const Arguments args(text, 3);
    if (args.Is(0, "OFF"))
        return StopProfiling();
    if (!args.Is(0, "ON"))
        error("Syntax");
    if (args.size() > 1 && !args.Is(1, "SAMPLE"))
        SyntaxError();
    StartProfiling(args.size() > 1 ? std::bit_ceil<uint32_t>(args.Int(2, 256, 65536, 4096)) : 0);
}

// OPTION ANGLE DEGREES | RADIANS
void Angle(Text text)
{
    static constexpr KeywordValue<bool> kUnits[] = {{"DEGREES", true}, {"RADIANS", false}};
    SetAngleInDegrees(GetOptionWord(text, kUnits));
}

// OPTION CONSOLE BOTH | SERIAL | SCREEN | NONE
void Console(Text text)
{
    static constexpr KeywordValue<ConsoleRoute> kRoutes[] = {
        {"BOTH", kConsoleBoth}, {"SERIAL", kConsoleSerial}, {"SCREEN", kConsoleScreen}, {"NONE", kConsoleNone}};
    OptionConsole = GetKeyword(text, kRoutes);
}

// OPTION CDC POLL RATE microseconds. The simulated USB port needs no polling, so only the range matters.
void CdcPollRate(Text text)
{
    getint(text, 50, 2000);
}

// OPTION DEFAULT INTEGER | FLOAT | STRING | NONE
void Default(Text text)
{
    static constexpr KeywordValue<int> kTypes[] = {
        {"INTEGER", kTypeInteger}, {"FLOAT", kTypeFloat}, {"STRING", kTypeString}, {"NONE", kTypeAny}};
    DefaultType = GetOptionWord(text, kTypes);
    NoteGlobalChange(); // a name without a suffix may now mean another variable
    SymForgetLevelFrames();
}

// OPTION VCC volts
void SupplyVoltage(Text text)
{
    const double volts = getnumber(text);
    if (volts > 3.6)
        error("VCC too high");
    if (!(volts >= 1.8))
        error("VCC too low");
    VCC = volts;
}

constexpr OptionForm kForms[] = {
    {"NOCHECK", [](Text text) { OptionNoCheck = GetOnOff(text); }},
    {"CORVALIS", [](Text) {}},
    {"SYMBOLS", Symbols},
    {"BASE", Base},
    {"LOCAL VARIABLES", cmd_localvars},
    {"EXPLICIT", [](Text) { OptionExplicit = true; }},
    {"ESCAPE", [](Text) { OptionEscape = true; }},
    {"PROFILING", Profiling},
    {"ANGLE", Angle},
    {"FAST AUDIO", [](Text text) { optionfastaudio = GetOptionWord(text, kOnOff); }},
    {"MILLISECONDS", [](Text text) { optionfulltime = GetOptionWord(text, kOnOff); }},
    {"CONSOLE", Console},
    {"CDC POLL RATE", CdcPollRate},
    {"DEFAULT", Default},
    {"LOGGING", [](Text text) { optionlogging = GetOptionWord(text, kOnOff); }},
    {"BREAK", [](Text text) { BreakKey = getinteger(text); }},
    {"LEGACY", [](Text text) { LDS1 = GetOnOff(text); }},
    {"VCC", SupplyVoltage},
};

} // namespace

constinit const OptionForms kRunTimeOptions = kForms;

} // namespace fw
