// The stored options of the board and of the language.

#include "common/text/ascii.h"
#include "firmware/devices/pins/counting.h"
#include "firmware/interpreter/stream/stream.h"
#include "firmware/devices/buses/rtc.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/storage/files/drives.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/boot/cpu_clock.h"
#include "firmware/system/boot/restart.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/board_presets.h"
#include "firmware/system/options/option_forms.h"
#include "firmware/system/options/option_names.h"
#include "firmware/system/options/option_pins.h"
#include "firmware/system/options/option_store.h"

#include <algorithm>
#include <cstring>

namespace fw {

namespace {

// OPTION COMPILE ON | OFF | SHADOW
void Compile(Text text)
{
    // The mode is stored first, because ApplyCompileOption takes it from the record to make it
    // current at once.
    StoreOption(Option.Compile, GetKeyword(text, kCompileModeNames));
    if constexpr (kEdition.has_compiler)
        ApplyCompileOption();
}

// OPTION PRINTSCREEN ON | OFF | FORMAT PNG | FORMAT BMP
void PrintScreen(Text text)
{
    static constexpr KeywordValue<int> kFormats[] = {{"BMP", 0}, {"PNG", 1}};
    // FORMAT changes the stored record, whereas ON and OFF below only switch the running state.
    if (const Text format = checkstring(text, "FORMAT"))
        return StoreOption(Option.PrintScreenFormat, GetKeyword(format, kFormats));
    PrintScreenOn = GetOnOff(text);
    // Drops a request still waiting, so that it is not carried out after the feature has been
    // turned off.
    if (!PrintScreenOn)
        PrintScreenPending = false;
}

// OPTION PLATFORM name$
void Platform(Text text)
{
    GetOptionText(text, Option.platform);
    // Known names are matched in any case and rewritten in one fixed spelling: "joybrick" becomes
    // "Joy*Brick". Other names stay as they were typed.
    if (common::EqualsIgnoringCase(Option.platform, "JOYBRICK"))
        std::strcpy(Option.platform, "Joy*Brick");
    else if (common::EqualsIgnoringCase(Option.platform, "Slatewise"))
        std::strcpy(Option.platform, "Slatewise");
    SaveOptions();
}

// OPTION AUTORUN OFF | ON | slot [, NORESET]
void Autorun(Text text)
{
    const Arguments args(text, 2);
    if (args.size() == 2 && !args.Is(1, "NORESET"))
        SyntaxError();
    // OFF and slot 0 store the same value, 0, which the listing treats as no autorun. ON stores
    // kAutorunProgram instead of a slot number.
    Option.Autorun = args.Is(0, "OFF") ? 0 : args.Is(0, "ON") ? kAutorunProgram : args.Int(0, 0, kFlashSlots);
    // Written on every call, so AUTORUN ON without NORESET also clears a NORESET set earlier.
    Option.NoReset = args.size() == 2;
    SaveOptions();
}

// OPTION HEARTBEAT ON | OFF
void Heartbeat(Text text)
{
    // The field is negative: 0 means the heartbeat is on.
    Option.NoHeartbeat = !GetEnabled(text);
    if constexpr (kEdition.has_network)
        Option.heartbeatpin = 0;
    SaveOptions();
}

// OPTION CASE LOWER | UPPER | TITLE
void Case(Text text)
{
    StoreOption(Option.Listcase, GetOptionWord(text, kListCaseNames));
}

// OPTION TAB 2 | 3 | 4 | 8
void Tab(Text text)
{
    // The widths are matched as words, not read as a number, so 5 or 6 is rejected like an unknown
    // word.
    static constexpr KeywordValue<int> kWidths[] = {{"2", 2}, {"3", 3}, {"4", 4}, {"8", 8}};
    StoreOption(Option.Tab, GetOptionWord(text, kWidths));
}

// OPTION COLOURCODE ON | OFF
void ColourCode(Text text)
{
    StoreOption(Option.ColourCode, GetOnOff(text));
}

// OPTION CONTINUATION LINES ON | OFF
void ContinuationLines(Text text)
{
    // Stores the continuation character itself, not a flag; 0 means that there is none.
    StoreOption(Option.continuation, GetEnabled(text) ? '_' : 0);
}

// OPTION POWER PWM | PFM: the mode of the board's regulator
void Power(Text text)
{
    constexpr int kRegulatorModeGpio = 23;
    if (!rp2350a)
        error("Invalid for RP2350B");
    if (Option.AllPins)
        error("OPTION ZEDU set");
    // PINMAP turns a GPIO number into the pin number that the pin table and the messages use. The
    // SDK calls below take the GPIO number.
    const int pin = PINMAP[kRegulatorModeGpio];
    if (PinEntry(pin) & kReservedAtBoot)
        error("Pin %/| is reserved", pin, pin);
    if (checkstring(text, "PWM") || checkstring(text, "PFM"))
        StoreOption(Option.PWM, checkstring(text, "PWM") != nullptr);
    gpio_init(kRegulatorModeGpio);
    // The level is set while the pin is still an input, so that it starts to drive at the right
    // level without a brief wrong one.
    gpio_put(kRegulatorModeGpio, Option.PWM);
    gpio_set_dir(kRegulatorModeGpio, GPIO_OUT);
}

// OPTION RTC AUTO ENABLE | DISABLE
void RtcAuto(Text text)
{
    static constexpr KeywordValue<bool> kWords[] = {{"ENABLE", true}, {"DISABLE", false}};
    StoreOption(Option.RTC, GetOptionWord(text, kWords));
    // Turning the option on also reads the clock straight away.
    if (Option.RTC)
        RtcGetTime(false);
}

// OPTION COUNT pin, pin, pin, pin
void CountingPins(Text text)
{
    const auto pins = GetFreePins<4>(text);
    for (const int pin : pins) {
        // The count includes the pin itself, so 1 is normal. In 5, 6, 5, 7 the pin 5 counts 2 and
        // is refused.
        if (std::ranges::count(pins, pin) > 1)
            error("Pins must be unique");
    }
    uint8_t* const fields[] = {&Option.INT1pin, &Option.INT2pin, &Option.INT3pin, &Option.INT4pin};
    // The old pins must be stopped before the fields are overwritten, because the record is where
    // their numbers come from. The argument checks come earlier still, so a bad list leaves
    // counting as it was.
    for (const uint8_t* field : fields)
        StopCounting(*field);
    for (size_t i = 0; i < pins.size(); ++i)
        *fields[i] = pins[i];
    SaveOptions();
}

// OPTION CPUSPEED kHz
void CpuSpeed(Text text)
{
    Option.CPU_Speed = GetCpuSpeed(text);
    LiveCPUSpeed = 0;
    SaveOptionsAndRestart();
}

// Takes a pin number, not a GPIO number, which is why callers go through PINMAP.
void RequireUnusedPin(int pin)
{
    if (!PinIs(pin, PinMode::Off))
        error("Pin | is in use", pin);
}

// OPTION QUINCE PLUS 2 ON | OFF: that board has PSRAM on GP47 and its supply voltage on GP43
void QuincePlus2(Text text)
{
    const bool on = GetOnOff(text);
    // The checks apply to ON only; OFF goes through whatever the chip or the state of the pins.
    if (on) {
        if (rp2350a)
            error("Invalid for RP2350A");
        RequireUnusedPin(PINMAP[43]);
        RequireUnusedPin(PINMAP[47]);
        Option.NoHeartbeat = 0;
        if constexpr (kEdition.has_network)
            Option.heartbeatpin = 0;
    }
    Option.special = on;
    // OFF clears the chip select even if it was set through OPTION PSRAM PIN.
    Option.PSRAM_CS_PIN = on ? PINMAP[47] : 0;
    SaveOptionsAndRestart();
}

// Makes all its checks before returning, so after an error the record still holds the previous
// chip select.
int GetPsramPin(Text text)
{
    const int pin = getpinarg(Arguments(text, 1)[0]);
    RequireUnusedPin(pin);
    const int gpio = GpioOf(pin);
    // The RP2350 can route its second memory chip select to these four GPIOs only.
    if (gpio != 0 && gpio != 8 && gpio != 19 && gpio != 47)
        error("Invalid pin for PSRAM chip select (GP0,GP8,GP19,GP47)");
    if (Option.CPU_Speed > kMaxCpuKhzWithPsram)
        error("PSRAM cannot be enabled when CPUSPEED exceeds % KHz", kMaxCpuKhzWithPsram);
    return pin;
}

// OPTION PSRAM PIN pin | DISABLE
void PsramPin(Text text)
{
    if (checkstring(text, "DISABLE")) {
        Option.PSRAM_CS_PIN = 0;
    } else {
        // DISABLE is allowed in a program but choosing a pin is not, so the check is made here and
        // not through the Allowed column of the table.
        RequirePrompt();
        Option.PSRAM_CS_PIN = GetPsramPin(text);
    }
    SaveOptionsAndRestart();
}

int GetModBufferKb(Text text)
{
    constexpr int kSmallestDriveKb = 132;
    // The largest size is the flash beyond ModBuffStart less 132 kB kept for the drive: with 1000
    // kB there, at most 868. Without a number the default size is used.
    const int kb = Arguments(text, 1).Int(0, 16, int(Option.FlashSize - ModBuffStart) / 1024 - kSmallestDriveKb,
                                          kDefaultModBufferKb);
    if (kb % 4 != 0)
        error("Must be a multiple of 4");
    return kb;
}

// OPTION MODBUFF ENABLE [kB] | DISABLE
void ModBuffer(Text text)
{
    if (FixedFlashMap)
        error("The MOD buffer is fixed at 1024K with 16M of flash");
    // The pointer doubles as the choice: non-null is the text after ENABLE, which may be empty,
    // and null means DISABLE or an unknown word.
    const Text size = checkstring(text, "ENABLE");
    if (!size && !checkstring(text, "DISABLE"))
        InvalidOption();
    if (size && Option.modbuff)
        error("Already enabled");
    if (!size && !Option.modbuff)
        error("Not enabled");
    // The size is read before the confirmation, so a bad number is reported before the user is
    // asked and before anything changes.
    const int kb = size ? GetModBufferKb(size) : 0;

    ConfirmNewFlashLayout();
    Option.modbuff = kb != 0;
    Option.modbuffsize = kb;
    // The new layout is stored before the flash storage is reset, and the restart comes last.
    SaveOptions();
    ResetFlashStorage(true);
    SoftReset();
}

// Both spellings of COLOURCODE share one handler. A form wrapped in OnlyIf has a null handler in
// editions without the feature.
constexpr OptionForm kForms[] = {
    {"COMPILE", OnlyIf(kEdition.has_compiler, Compile)},
    {"PRINTSCREEN", PrintScreen},
    {"PLATFORM", Platform},
    {"AUTORUN", Autorun},
    {"HEARTBEAT", Heartbeat},
    {"CASE", Case},
    {"TAB", Tab},
    {"COLOURCODE", ColourCode},
    {"COLORCODE", ColourCode},
    {"CONTINUATION LINES", ContinuationLines},
    {"POWER", Power},
    {"RTC AUTO", RtcAuto},
    {"COUNT", CountingPins},
    {"CPUSPEED", CpuSpeed, Allowed::AtPrompt},
    {"QUINCE PLUS 2", OnlyIf(kEdition.has_psram, QuincePlus2)},
    {"PSRAM PIN", OnlyIf(kEdition.has_psram, PsramPin)},
    {"MODBUFF", ModBuffer, Allowed::AtPrompt},
    {"RESET", ResetBoard, Allowed::AtPrompt},
};

} // namespace

constinit const OptionForms kGeneralOptions = kForms;

// Copies the stored mode to the running one. Values 0 to 2 are taken as they are; a larger one,
// such as 255, becomes Off and so never reaches the enum.
void ApplyCompileOption()
{
    RBMode = Option.Compile <= 2 ? static_cast<CompileMode>(Option.Compile) : CompileMode::Off;
}

} // namespace fw
