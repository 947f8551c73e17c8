/*
 * Marks the simulated devices that the editor's program mentions by setting their flags in
 * g_ModuleUsed. The text is put in upper case and stripped of comments and string contents, then
 * searched twice: for whole words as it stands, and for fragments in a copy without blanks. Serial
 * ports, the network and the stepper motors then get a correction from strings, from the board and
 * from the wiring.
 */
#include "host/interpreter/text/module_usage.h"

#include "common/text/split.h"
#include "host/devices/models/board.h"
#include "host/devices/models/steppers.h"
#include "host/interpreter/core/syntax.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/text/source_line.h"

namespace host {
namespace {

// Both are lists with blanks between their items.
struct ModuleSigns {
    Module module;
    // Matched as whole words, and a digit belongs to a word, so "I2C" does not find I2C2 and the
    // table lists both.
    std::string_view words;
    // For signs that contain a bracket or may be written with blanks: "OPTION GPS" becomes
    // "OPTIONGPS" before the search.
    std::string_view fragments = ""; // of the text without its blanks
};

constexpr ModuleSigns kModuleSigns[] = {
    {Module::SerialTerminal, "COM1 COM2"},
    {Module::I2cDevices, "I2C I2C2"},
    {Module::Servos, "SERVO"},
    {Module::Ws2812, "WS2812"},
    {Module::Keypad, "KEYPAD"},
    {Module::PulseDistance, "PULSIN DISTANCE"},
    {Module::Sensors, "TEMPR"},
    {Module::IrRemote, "IR"},
    {Module::WifiSim, "WEB", "WIFI IPADDRESS"},
    {Module::Display, "BLIT DEFINEFONT BOX RBOX CIRCLE PIXEL TRIANGLE POLYGON TEXT", "LCDPANEL"},
    {Module::Camera, "CAMERA"},
    {Module::Gps, "", "GPS( OPTIONGPS"},
    {Module::Steppers, "TMC22XX STEPPER"},
    {Module::Wii, "WII NUNCHUCK CLASSIC"},
    {Module::UsbGamepad, "GAMEPAD", "DEVICE(MOUSE KX.INFO(USB"},
    {Module::CharacterLcd, "I2CLCD", "LCDINIT"},
    {Module::I2cMaster, "SLAVE"},
};

// A quote toggles in_string before its own character is added, so both quotes survive and only the
// text between them is blanked: PRINT "A'B" 'x becomes PRINT "   " and the first apostrophe starts
// no comment. An unclosed string ends with its line, because in_string is local.
void AppendWithoutComment(std::string& result, std::string_view line, bool keep_strings)
{
    bool in_string = false;
    for (size_t at = 0; at < line.size(); ++at) {
        const bool at_word_start = at == 0 || !source::IsIdentifierChar(line[at - 1]);
        if (!in_string && (line[at] == '\'' || (at_word_start && source::StartsWithWord(line.substr(at), "REM"))))
            return;
        in_string ^= line[at] == '"';
        result += in_string && line[at] != '"' && !keep_strings ? ' ' : line[at];
    }
}

} // namespace

std::string StripCommentsForScan(std::string_view program, bool keep_strings)
{
    std::string result;
    source::ForEachLine(program, [&](std::string_view line, int index) {
        if (index > 0)
            result += '\n';
        AppendWithoutComment(result, line, keep_strings);
    });
    return result;
}

void DetectUsedModules()
{
    const std::string program = common::UpperCase(GetEditorText());
    const std::string code = StripCommentsForScan(program, false);
    // Line ends stay in, so a fragment cannot match across two lines.
    const std::string packed = common::ReplaceAll(code, " ", "");
    for (const ModuleSigns& signs : kModuleSigns) {
        // Assigned even when nothing matches, which clears the flag of an earlier scan. The
        // corrections below rely on this and must come after the loop.
        g_ModuleUsed[signs.module] =
            std::ranges::any_of(common::SplitWords(signs.words),
                                [&](const std::string& word) { return source::HasWord(code, word); }) ||
            std::ranges::any_of(common::SplitWords(signs.fragments), [&](const std::string& fragment) {
                return packed.find(fragment) != std::string::npos;
            });
    }

    // A port is opened by a name in a string.
    const std::string with_strings = StripCommentsForScan(program, true);
    // The opening quote is part of the search, so "COM1:9600" counts.
    g_ModuleUsed[Module::SerialTerminal] |=
        with_strings.find("\"COM1") != std::string::npos || with_strings.find("\"COM2") != std::string::npos;
    g_ModuleUsed[Module::WifiSim] &= g_Board.network;
    // STEPPER alone shows the motors only when the user has wired one.
    g_ModuleUsed[Module::Steppers] &= g_AnyStepperMotor || source::HasWord(code, "TMC22XX");
}

} // namespace host
