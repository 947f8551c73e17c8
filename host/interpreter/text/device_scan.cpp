/*
 * Works out from a program's text which simulated devices it needs, without running it. One group
 * of functions searches the text with regular expressions for sensors, the serial input and the
 * camera, after comments have been stripped; its results go into globals or come back as a warning
 * text. CheckProgramDevices instead walks the loaded program lines through the interpreter's
 * scanner and evaluates the first argument of SERVO and OPEN. It therefore depends on the
 * interpreter's current variables and pin states, while the text searches do not.
 */
#include "host/interpreter/text/device_scan.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/gps.h"
#include "host/devices/models/pins.h"
#include "host/devices/models/program_scan.h"
#include "host/devices/models/serial_input.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/text/module_usage.h"

#include <algorithm>
#include <regex>
#include <vector>

namespace host {
namespace {

constexpr int kServoSlices = 8;
constexpr double kServoFrequency = 50;
// At 50 Hz a period lasts 20 ms, so 7.5 percent is a pulse of 1.5 ms.
constexpr double kServoCentreDuty = 7.5;

struct SensorPattern {
    const char* keyword;
    const char* pattern;
    SensorKind kind;
};

// The first group of each pattern is the pin. Only the Ranger pattern has a second group, the
// optional echo pin.
constexpr SensorPattern kSensorPatterns[] = {
    {"TEMPR", R"((?i)\bTEMPR\s*(?:START\s+|\(\s*)([A-Za-z0-9_.]+))", SensorKind::Thermometer},
    {"ONEWIRE", R"((?i)\bONEWIRE\s+(?:RESET|WRITE|READ)\s+([A-Za-z0-9_.]+))", SensorKind::Thermometer},
    {"HUMID", R"((?i)\bHUMID\s+([A-Za-z0-9_.]+))", SensorKind::Humidity},
    {"DISTANCE", R"((?i)\bDISTANCE\s*\(\s*([A-Za-z0-9_.]+)\s*(?:,\s*([A-Za-z0-9_.]+)\s*)?\))", SensorKind::Ranger},
    {"PULSIN", R"((?i)\bPULSIN\s*\(\s*([A-Za-z0-9_.]+))", SensorKind::PulseSource},
};

// The groups are the optional GP prefix, the pin number and the baud rate. Without the prefix the
// number is a position on the header.
constexpr const char* kSerialReceive = R"((?i)\bDEVICE\s+SERIALRX\s+(GP)?(\d+)\s*,\s*(\d+))";
constexpr int kUsualBaud = 9600;
constexpr int kMostHeaderPin = 62;

constexpr const char* kCameraUse = R"((?i)\bCAMERA\s+(OPEN|CAPTURE|CHANGE|TEST|REGISTER|CLOSE)\b)";
constexpr const char* kCameraModel = R"((?i)\bCAMERA\s+OPEN\s+OV(2640|5640)\b)";

// The patterns are written for PCRE, whose "(?i)" the standard library's grammar spells as a flag.
std::regex Pattern(std::string_view text)
{
    constexpr std::string_view kIgnoreCase = "(?i)";
    const bool ignore_case = text.starts_with(kIgnoreCase);
    if (ignore_case)
        text.remove_prefix(kIgnoreCase.size());
    return std::regex(text.begin(), text.end(),
                      ignore_case ? std::regex::ECMAScript | std::regex::icase : std::regex::ECMAScript);
}

bool Matches(std::string_view text, const char* pattern)
{
    return ProgramMatches(text, Pattern(pattern));
}

// Words that would run the program's code or change what it sees, were the argument worked out now.
bool HasSideEffects(std::u16string_view argument)
{
    std::string words = common::UpperCase(common::ToUtf8(argument));
    // Characters that cannot belong to a name become blanks, so "RND(5)" splits into RND and 5,
    // while a name such as RNDX does not match. Words inside a string literal are compared too,
    // which at worst leaves a harmless argument unevaluated.
    std::ranges::replace_if(
        words,
        [](char c) { return !common::IsLetterOrDigit(c) && c != '_' && c != '.' && c != '$' && c != '%' && c != '!'; },
        ' ');
    return std::ranges::any_of(common::SplitWords(words), [](const std::string& word) {
        return word == "INKEY$" || word == "RND" || word == "INPUT$" || word == "EVAL" || word == "CALL" ||
               IsFunctionName(word);
    });
}

// The first argument of the statement, worked out when that is harmless.
std::optional<InterpValue> FirstArgument()
{
    const std::vector<std::u16string> arguments = SplitTopLevelArgs(GetRestOfStatement());
    if (arguments.empty() || arguments[0].empty() || HasSideEffects(arguments[0]))
        return std::nullopt;
    const ScannerGuard guard(arguments[0]);
    InterpValue value = EvalExpression();
    if (ErrorPending())
        return std::nullopt;
    return value;
}

void MarkServoSlice(int64_t slice)
{
    // The slice is a value computed from the program and also indexes g_PwmSliceFrequency below.
    if (slice < 0 || slice >= kServoSlices)
        return;
    for (int gp = 0; gp < kGpPinCount; ++gp) {
        PinState& pin = g_PinState[gp];
        // A pin already marked as a servo is skipped, so that a repeated scan does not move it
        // back to the centre.
        if (pin.mode != PinMode::Pwm || GetPwmSlice(gp) != slice || pin.is_servo)
            continue;
        pin.is_servo = true;
        pin.servo_position = kServoCentre;
        pin.pwm_duty = kServoCentreDuty;
        g_PwmSliceFrequency[slice] = kServoFrequency;
    }
}

void NotePort(std::vector<std::string>& ports)
{
    const std::optional<InterpValue> name = FirstArgument();
    if (!name || !name->IsString())
        return;
    // Just the first four characters name the port: "com1:9600" becomes "COM1". Each port is
    // listed once, in the order of first use.
    const std::string port = common::UpperCase(common::Trim(common::ToUtf8(name->text))).substr(0, 4);
    if ((port == "COM1" || port == "COM2") && std::ranges::find(ports, port) == ports.end())
        ports.push_back(port);
}

// DEVICE SERIALRX pin, baud: the core's software serial input, which the Serial Terminal feeds.
void FindSerialInput(const std::string& code)
{
    // Reset first, so that a program without SERIALRX does not inherit the pin and baud rate of
    // the one before.
    g_SerialRxPin = -1;
    g_SerialRxBaud = kUsualBaud;
    ForEachProgramMatch(code, Pattern(kSerialReceive), [](const ProgramMatch& match) {
        // The digits are cut to four here and nine below because std::stoi throws when the value
        // does not fit an int.
        const int number = std::stoi(match[2].str().substr(0, 4));
        const bool is_gp = match[1].matched;
        // "GP5" is taken as 5 directly, whereas a bare 5 is a header position to be translated.
        // Positions outside 1 to 62 give -1, the value for no pin.
        g_SerialRxPin = is_gp ? number : number >= 1 && number <= kMostHeaderPin ? GetGpOfPhysicalPin(number) : -1;
        g_SerialRxBaud = std::stoi(match[3].str().substr(0, 9));
        return false;
    });
}

} // namespace

void ScanProgramForCoreDevices(std::string_view program)
{
    // ScanProgramForSensors only appends, so the list of the previous program has to be emptied
    // here.
    g_ProgramSensors.clear();
    ScanProgramForSensors(program, true);
    FindSerialInput(StripCommentsForScan(program, false));
    SetGpsCoreFeedPort(StripCommentsForScan(program, true), g_BoardOptions.gps_tx);
}

std::string ScanProgramForSensors(std::string_view program, bool apply)
{
    const std::string code = StripCommentsForScan(program, false);
    std::string warning;
    for (const SensorPattern& sensor : kSensorPatterns) {
        ForEachProgramMatch(code, Pattern(sensor.pattern), [&](const ProgramMatch& match) {
            const int pin = PinNumberFromText(match[1].str());
            const bool has_echo = sensor.kind == SensorKind::Ranger && match[2].matched;
            // A ranger written with a single pin uses it for the echo as well. For the other kinds
            // the copy just keeps the check below from failing, and -1 is stored.
            const int echo = has_echo ? PinNumberFromText(match[2].str()) : pin;
            // PULSIN on a pin that is not written out is passed over without a warning, unlike the
            // other sensors.
            if (sensor.kind == SensorKind::PulseSource && pin < 0)
                return true;
            if (pin < 0 || echo < 0) {
                // The first problem found is the one reported; later matches are still visited, so
                // usable sensors are added even when there is a warning.
                if (warning.empty())
                    warning = std::string("uses ") + sensor.keyword +
                              " with a pin in a variable (the core's sensors need GPn written out)";
                return true;
            }
            if (apply)
                g_ProgramSensors.push_back({pin, sensor.kind, sensor.kind == SensorKind::Ranger ? echo : -1});
            return true;
        });
    }
    return warning;
}

bool ProgramUsesCamera(std::string_view program)
{
    return Matches(StripCommentsForScan(program, false), kCameraUse);
}

std::string ScanProgramForCameraModel(std::string_view program, bool core_has_camera)
{
    if (!ProgramUsesCamera(program))
        return {};
    // Tested before the model, since without a camera in the core the model makes no difference.
    if (!core_has_camera)
        return "uses CAMERA (this core has no camera)";
    return Matches(program, kCameraModel) ? "uses an OV2640 or OV5640 camera (the core's camera is an OV7670)" : "";
}

void CheckProgramDevices(bool report)
{
    std::vector<std::string> ports;
    // Program lines are numbered from 1, so the last index is g_LineCount itself.
    for (int index = 1; index <= g_LineCount; ++index) {
        // An argument that failed on an earlier line must not make FirstArgument reject this one.
        ClearInterpreterError();
        const ScannerGuard guard(g_ProgramLines[index].text);
        const std::string word = ScanName();
        if (word == "SERVO") {
            if (const std::optional<InterpValue> slice = FirstArgument())
                MarkServoSlice(ValueToInteger(*slice));
        } else if (word == "OPEN") {
            NotePort(ports);
        }
    }
    // Errors met while looking ahead must not be left for the program's run.
    ClearInterpreterError();
    if (report && !ports.empty())
        AppendSerialLog(0, SerialDirection::Note, "program opens " + common::Join(ports, " "));
}

bool ProgramNamesGpPin(std::string_view program, int gp)
{
    const std::string text = common::UpperCase(program);
    const std::string name = "GP" + std::to_string(gp);
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const size_t end = at + name.size();
        // Both neighbours are checked: for GP1, "GP15" fails on the digit after it and "MYGP1" on
        // the letter before it. The search then goes on, as a later place may still match.
        const bool digit_after = end < text.size() && common::IsDigit(text[end]);
        const bool name_before = at > 0 && (common::IsLetterOrDigit(text[at - 1]) || text[at - 1] == '_');
        if (!digit_after && !name_before)
            return true;
    }
    return false;
}

} // namespace host
