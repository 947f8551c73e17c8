// KX.INFO( ): facts about the simulated board, its drives, pins and options, by selector.
#include "common/text/encoding.h"
#include "host/devices/models/board.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/display/display.h"
#include "host/devices/models/drive_folders.h"
#include "host/devices/models/peripherals/game_controllers.h"
#include "host/devices/models/pin_texts.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/options.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/keyboard_interrupts.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/variables/scopes.h"
#include "host/interpreter/functions/system_values.h"
#include "host/interpreter/hardware/board_statements.h"
#include "host/interpreter/hardware/pins/adc.h"
#include "host/interpreter/hardware/pins/pin_argument.h"
#include "host/interpreter/hardware/pins/pin_statements.h"
#include "host/interpreter/sound/sound_state.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/slots.h"
#include "host/interpreter/text/program_document.h"
#include "platform/clock.h"
#include "platform/open_file.h"

#include <filesystem>

namespace host {
namespace {

constexpr int64_t kSdCardBytes = 3965190144;
constexpr int64_t kFirstFlashSlotAddress = 0x10100000;
constexpr int64_t kFlashSlotBytes = 0x20000;
constexpr std::string_view kBoardId = "E6614C311B7A8C2F";

// Shared by FREE SPACE and DISK SIZE, so that the two agree on the capacity of drive A.
int64_t DriveASize()
{
    return g_Board.rp2350 ? 2621440 : 1474560;
}

void Text(InterpValue& result, std::string_view text)
{
    SetValueString(result, text);
}

// Numeric answers are stored as floats, whole ones too. The byte counts and addresses here are far
// below 2^53, so they stay exact.
void Number(InterpValue& result, double x)
{
    SetValueFloat(result, x);
}

// The selector's second word, which must be `word`.
bool ExpectSecondWord(std::string_view word, std::string_view message)
{
    return Require(ScanName() == word, message);
}

void InfoIpAddress(InterpValue& result)
{
    if (ExpectSecondWord("ADDRESS", "KX.INFO(IP ADDRESS) is only on the Netwren") &&
        Require(g_Board.network, "KX.INFO(IP ADDRESS) is only on the Netwren"))
        Text(result, g_BoardOptions.wifi_connected ? g_BoardOptions.wifi_ip_address : "0.0.0.0");
}

void InfoCurrent(InterpValue& result)
{
    // Gives the file name alone, without its folders.
    Text(result, g_ProgramPath.empty() ? "NONE" : std::filesystem::path(g_ProgramPath).filename().string());
}

void InfoSdcard(InterpValue& result)
{
    // The chip select pin decides first: without one, whether a card is inserted is not looked at.
    if (g_BoardOptions.sd_cs == kNoPin)
        Text(result, "Not Configured");
    else
        Text(result, g_BoardOptions.sd_inserted ? "Ready" : "Not present");
}

void InfoLine(InterpValue& result)
{
    // The index is checked before ProgramLineAt uses it. The answer is text in both cases, a line
    // number as well as UNKNOWN.
    const bool running = g_RunState != RunState::Stopped && IsInProgram(g_CurrentLineIndex);
    Text(result, running ? std::to_string(ProgramLineAt(g_CurrentLineIndex).source_line) : "UNKNOWN");
}

void InfoVariableCount(InterpValue& result)
{
    int64_t count = 0;
    // Counts the variables of scope 0 and leaves out those whose key ends in "}".
    for (const Variable* variable : g_ScopeTable[0].variables)
        count += !variable->Key().ends_with('}');
    Number(result, static_cast<double>(count));
}

// EXISTS FILE name$ | EXISTS DIR name$
void InfoExists(InterpValue& result)
{
    const std::string word = ScanName();
    const std::string path = ResolveBasicPath(EvalUtf8String());
    // An error from evaluating the name is looked at first, so the usage message is not raised on
    // top of it. The word is therefore judged only after the path has been read.
    if (ErrorPending() ||
        !Require(word == "FILE" || word == "DIR", "Use KX.INFO(EXISTS FILE name$) or KX.INFO(EXISTS DIR name$)"))
        return;
    const std::optional<platform::FileStatus> status = path.empty() ? std::nullopt : platform::ExamineFile(path);
    // Gives 1 only when the entry exists and is of the kind asked for: a folder asked for with
    // FILE gives 0. An empty path counts as not existing.
    Number(result, status && status->is_folder == (word == "DIR"));
}

void InfoFileSize(InterpValue& result)
{
    const std::string path = ResolveBasicPath(EvalUtf8String());
    if (ErrorPending())
        return;
    const std::optional<platform::FileStatus> status = path.empty() ? std::nullopt : platform::ExamineFile(path);
    // Sizes are never negative, which leaves -1 free for a missing file or empty path and -2 for a
    // folder.
    Number(result, !status ? -1 : status->is_folder ? -2 : static_cast<double>(status->size));
}

void InfoPin(InterpValue& result)
{
    const int gp = ParsePinArgument();
    // After a failed parse the pin number must not be used, and the result stays as it was.
    if (!ErrorPending())
        Text(result, GetPinModeName(gp));
}

// PINNO GPn, or a string that gives "GPn"
void InfoPinNumber(InterpValue& result)
{
    const size_t start = g_StatementText.position;
    std::string pin = ScanName();
    // GP and a digit is taken as a literal pin name. Anything else is scanned again from the start
    // as a string expression, which is why the position was saved before ScanName moved it.
    if (!(pin.size() > 2 && pin.starts_with("GP") && IsDigitChar(pin[2]))) {
        g_StatementText.position = start;
        pin = ToUpperName(TrimSpaces(EvalString()));
        if (ErrorPending())
            return;
    }
    // The start is limited to the length because substr throws beyond it, as it would for a string
    // of one character.
    const std::string_view digits = std::string_view(pin).substr(std::min<size_t>(2, pin.size()));
    // At most two characters, all digits, so std::stoi can neither fail nor overflow. "GP05" gives
    // 5, while "GP100" and "GP1X" are refused.
    const bool valid = pin.starts_with("GP") && !digits.empty() && digits.size() <= 2 &&
                       std::ranges::all_of(digits, [](char c) { return IsDigitChar(c); });
    const int gp = valid ? std::stoi(std::string(digits)) : -1;
    // The order of the tests matters: GetPhysicalPin is asked only about a number already known to
    // be within the board's range. A pin without a physical position is refused as well.
    if (Require(valid && gp <= g_Board.highest_gp && GetPhysicalPin(gp) >= 1, "Invalid pin " + pin))
        Number(result, GetPhysicalPin(gp));
}

void InfoMax(InterpValue& result)
{
    const std::string word = ScanName();
    if (word == "GP")
        Number(result, g_Board.highest_gp);
    else if (Require(word == "CONNECTIONS", "Use KX.INFO(MAX GP) or KX.INFO(MAX CONNECTIONS)"))
        Number(result, 4);
}

void InfoPwm(InterpValue& result)
{
    if (!ExpectSecondWord("COUNT", "Syntax error"))
        return;
    const int64_t slice = EvalInteger();
    // The range is checked on the 64-bit value, before the conversion to int could cut a large
    // number down to a valid slice.
    if (!ErrorPending() && Require(slice >= 0 && slice < GetPwmSliceCount(), "Number out of bounds"))
        Number(result, GetPwmWrap(static_cast<int>(slice)));
}

void InfoOption(InterpValue& result)
{
    const std::string word = ScanName();
    if (word == "BASE")
        Number(result, g_InterpOptions.base);
    else if (word == "EXPLICIT")
        Text(result, g_InterpOptions.explicit_declarations ? "On" : "Off");
    else if (word == "DEFAULT")
        Text(result, g_InterpOptions.default_type == ValueType::Integer  ? "Integer"
                     : g_InterpOptions.default_type == ValueType::String ? "String"
                                                                         : "Float");
    else if (word == "AUTORUN")
        Text(result, g_BoardOptions.autorun);
    else if (word == "ANGLE")
        Text(result, g_InterpOptions.angle_factor == 1 ? "RADIANS" : "DEGREES");
    else
        SetInterpreterError("KX.INFO(OPTION " + word + ") is not simulated yet");
}

void InfoFreeSpace(InterpValue& result)
{
    if (!ExpectSecondWord("SPACE", "Use KX.INFO(FREE SPACE)"))
        return;
    if (g_CurrentDrive == kDriveB) {
        // When CheckSdCard says no, the result is left alone. Otherwise the space is the card's
        // fixed capacity less what the folder behind the drive holds. The subtraction is signed,
        // so a folder larger than the card gives a negative number, not a huge one.
        if (CheckSdCard())
            Number(result, static_cast<double>(kSdCardBytes - static_cast<int64_t>(platform::BytesBelow(
                                                                  g_DriveFolders[kDriveB].folder))));
        return;
    }
    Number(result, static_cast<double>(DriveASize() - static_cast<int64_t>(GetDriveAUsedBytes())));
}

void InfoDiskSize(InterpValue& result)
{
    // Unlike FREE SPACE, this does not check the card: drive B has the same size with or without
    // one.
    if (ExpectSecondWord("SIZE", "Use KX.INFO(DISK SIZE)"))
        Number(result, static_cast<double>(g_CurrentDrive == kDriveB ? kSdCardBytes : DriveASize()));
}

// A board with a USB host sees a keyboard on channel 1, a mouse on 2 and the gamepads of the USB gamepad window,
// by their type, on 3 and 4.
void InfoUsb(InterpValue& result)
{
    // The range check also guards the index into the channels below, and it comes before the board
    // test, so n = 5 is an error even on a board without USB.
    const int64_t n = EvalInteger();
    if (ErrorPending() || !Require(n >= 1 && n <= 4, "KX.INFO(USB n): n is 1 to 4"))
        return;
    ResetUsbGamepadAxes();
    const GamepadChannel& pad = g_GamepadState.channels[n];
    if (!g_Board.usb)
        Number(result, 0);
    else if (n <= 2)
        Number(result, static_cast<double>(n));
    else
        Number(result, pad.plugged ? static_cast<double>(pad.type) : 0);
}

void InfoFlashAddress(InterpValue& result)
{
    if (!ExpectSecondWord("ADDRESS", "Use KX.INFO(FLASH ADDRESS n)"))
        return;
    const int64_t slot = EvalInteger();
    // Slots count from 1 and lie 0x20000 apart: slot 1 is at 0x10100000, slot 3 at 0x10140000.
    if (!ErrorPending() && Require(slot >= 1 && slot <= 3, "Flash slot must be 1 to 3"))
        Number(result, static_cast<double>(kFirstFlashSlotAddress + (slot - 1) * kFlashSlotBytes));
}

void InfoSystem(InterpValue& result)
{
    if (ExpectSecondWord("I2C", "Use KX.INFO$(SYSTEM I2C)"))
        Text(result, GetSystemI2cBusName());
}

// A selector and the function that answers it. The function is called with the scan position just
// after the selector, reads any further words or arguments itself and must leave the closing
// bracket to FnKxInfo.
struct InfoSelector {
    std::string_view name;
    void (*answer)(InterpValue& result);
};

// Names are matched whole, so the order of the rows does not matter as long as none is repeated;
// of two equal names the first would win. Entries without arguments of their own are lambdas that
// capture nothing, as the plain function pointer requires.
constexpr InfoSelector kSelectors[] = {
    {"VERSION", [](InterpValue& r) { Number(r, 7); }},
    {"CPUSPEED", [](InterpValue& r) { Text(r, "200000000"); }},
    {"IP", InfoIpAddress},
    {"ADC", [](InterpValue& r) { Number(r, GetLastAdcRunBuffer()); }},
    {"DEVICE", [](InterpValue& r) { Text(r, GetPlatformName()); }},
    {"PLATFORM", [](InterpValue& r) { Text(r, ""); }},
    {"CURRENT", InfoCurrent},
    {"PATH", [](InterpValue& r) { Text(r, GetCurrentDirectoryText()); }},
    {"DRIVE", [](InterpValue& r) { Text(r, g_CurrentDrive == kDriveB ? "B:" : "A:"); }},
    {"SDCARD", InfoSdcard},
    {"BOOT", [](InterpValue& r) { Text(r, g_BootReason); }},
    {"SOUND", [](InterpValue& r) { Text(r, g_SoundChannels.play_state); }},
    {"TOUCH", [](InterpValue& r) { Text(r, "Disabled"); }},
    {"UPTIME",
     [](InterpValue& r) {
         // Milliseconds since the run started, as seconds. The conversion to double before the
         // division keeps the fraction: 1500 gives 1.5.
         Number(r, static_cast<double>(WrappingSubtract(platform::ElapsedMilliseconds(), g_RunStartTime)) / 1000);
     }},
    {"HPOS", [](InterpValue& r) { Number(r, 8 * static_cast<double>(g_ConsolePendingText.size())); }},
    {"LINE", InfoLine},
    {"VARCNT", InfoVariableCount},
    {"EXISTS", InfoExists},
    {"FILESIZE", InfoFileSize},
    {"PIN", InfoPin},
    {"PINNO", InfoPinNumber},
    {"MAX", InfoMax},
    {"PWM", InfoPwm},
    {"OPTION", InfoOption},
    {"ID", [](InterpValue& r) { Text(r, kBoardId); }},
    {"HEAP", [](InterpValue& r) { Number(r, 133120); }},
    {"STACK", [](InterpValue& r) { Number(r, 4048); }},
    {"FREE", InfoFreeSpace},
    {"DISK", InfoDiskSize},
    {"LCDPANEL", [](InterpValue& r) { Text(r, g_DisplayState.PanelName); }},
    {"PS2", [](InterpValue& r) { Number(r, g_Ps2Value); }},
    {"USB", InfoUsb},
    {"FLASH", InfoFlashAddress},
    {"SYSTEM", InfoSystem},
};

} // namespace

// Reads the opening bracket and the selector, lets the matching row do the rest and then reads the
// closing bracket.
void FnKxInfo(InterpValue& result)
{
    if (!ExpectText("(", "Expected ("))
        return;
    const std::string selector = ScanName();
    const auto* row = std::ranges::find(kSelectors, selector, &InfoSelector::name);
    if (!Require(row != std::end(kSelectors), "KX.INFO(" + selector + ") is not simulated yet"))
        return;
    row->answer(result);
    // Skipped after an error, so that a handler which stopped halfway through its arguments does
    // not also cause a complaint about the bracket.
    if (!ErrorPending())
        ReadText(")", "Expected )");
}

} // namespace host
