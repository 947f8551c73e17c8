// DEVICE, which forwards to the statements of other devices, the readers of DEVICE( ), KEYBOARD and KEYDOWN( ).
#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/board.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/key_tables.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/hardware/devices/controller_statements.h"
#include "host/interpreter/hardware/devices/led_strings_statement.h"
#include "host/interpreter/hardware/humid_statement.h"
#include "host/interpreter/hardware/lcd_statement.h"
#include "host/interpreter/hardware/devices/keypad.h"

#include <algorithm>

namespace host {
namespace {

// A word after DEVICE and the statement that takes over from there; a match in StmtDevice hands
// over completely.
struct ForwardedDevice {
    std::string_view word;
    void (*run)();
};

// Each takes the statement from just after its word, as its own keyword would leave it.
constexpr ForwardedDevice kForwarded[] = {
    {"WS2812", StmtWs2812}, {"BITSTREAM", StmtBitstream}, {"LCD", StmtLcd},
    {"KEYPAD", StmtKeypad}, {"HUMID", StmtHumid},
};

// The virtual-key codes that KEYDOWN( ) looks at, and those of the modifiers by side.
constexpr int kFirstReportedKey = 8;
constexpr int kLastReportedKey = 222;
// The code for Shift on either side, which decides the case of characters; the sided codes below
// serve the modifier bits.
constexpr int kShiftKey = 16;
constexpr int kLeftWindowsKey = 91, kRightWindowsKey = 92;
constexpr int kLeftShiftKey = 160, kRightShiftKey = 161;
constexpr int kLeftControlKey = 162, kRightControlKey = 163;
constexpr int kLeftAltKey = 164, kRightAltKey = 165;

// One bit for each key, so that keys held together add up: left Control with left Shift gives 2 +
// 8 = 10.
struct ModifierBit {
    int key;
    int bit;
};

constexpr ModifierBit kModifierBits[] = {
    {kLeftAltKey, 1},   {kLeftControlKey, 2},   {kLeftWindowsKey, 4},   {kLeftShiftKey, 8},
    {kRightAltKey, 16}, {kRightControlKey, 32}, {kRightWindowsKey, 64}, {kRightShiftKey, 128},
};

// KEYDOWN(0) is the number of characters held and 1 to 6 are the characters themselves, so the
// special selectors start at 7.
constexpr int kModifiersSelector = 7;
constexpr int kLocksSelector = 8;

// The list must be in ascending order, as the binary search would otherwise miss keys that are
// held.
int64_t HeldModifiers(const std::vector<int>& held)
{
    int64_t bits = 0;
    for (const ModifierBit& modifier : kModifierBits) {
        if (std::ranges::binary_search(held, modifier.key))
            bits |= modifier.bit;
    }
    return bits;
}

// The characters of the keys held, in ascending order of their codes.
std::vector<int> HeldCharacters(const std::vector<int>& held)
{
    const bool shift = std::ranges::binary_search(held, kShiftKey);
    std::vector<int> characters;
    for (const int key : held) {
        // Codes under 8 include the mouse buttons, which are no keys to report.
        if (key < kFirstReportedKey || key > kLastReportedKey)
            continue;
        // A key without a character gives 0 and is left out, so a place in the result counts
        // characters and not keys.
        if (const int character = TranslateKeyToAscii(key, shift))
            characters.push_back(character);
    }
    return characters;
}

} // namespace

// The quote is only peeked at, so EvalUtf8String still finds it. Anything unquoted is taken as a
// bare name: a string variable would not be evaluated, its name would be the item.
std::string ScanItemName()
{
    if (PeekChar() != u'"')
        return ScanName();
    return common::UpperCase(common::Trim(EvalUtf8String()));
}

void StmtDevice()
{
    const std::string word = ScanName();
    if (!Require(!word.empty(), "Use DEVICE WS2812 | BITSTREAM | LCD | KEYPAD | SERIALOUT ..."))
        return;
    for (const ForwardedDevice& device : kForwarded) {
        if (device.word == word)
            return device.run();
    }
    if (word == "SERIALOUT" || word == "SERIALTX") {
        // The text has to be fetched before the skip moves past it. It is logged as written and
        // not evaluated.
        AddSimulationLogLine("DEVICE " + word + " " + common::ToUtf8(GetRestOfStatement()) + " (sent nowhere)");
        return SkipRestOfStatement();
    }
    SetInterpreterError("DEVICE " + word + " is not simulated yet");
}

// On a board lacking either video or USB the statement answers as if it did not exist. Elsewhere
// ON and OFF are checked and logged, with no other effect.
void StmtKeyboard()
{
    const bool on_screen_keyboard = g_Board.video && g_Board.usb;
    if (!Require(on_screen_keyboard, "Unknown command"))
        return;
    const std::string word = ScanName();
    if (!Require(word == "ON" || word == "OFF", "Syntax") || !ExpectStatementEnd())
        return;
    AddSimulationLogLine(word == "ON" ? "KEYBOARD ON: the on-screen keyboard (Quillon uses the PC keyboard)"
                                      : "KEYBOARD OFF: the on-screen keyboard is hidden");
}

// Reads the opening bracket and the first word only; the item and the closing bracket are left to
// the reader chosen here.
void FnDevice(InterpValue& result)
{
    if (!ExpectText("(", "Expected ("))
        return;
    const std::string word = ScanName();
    if (word == "GAMEPAD")
        return FnDeviceGamepad(result);
    if (word == "MOUSE")
        return FnDeviceMouse(result);
    constexpr int kClassic = 1, kNunchuck = 2;
    // Stays 0 when the word is none of the known ones, which the check below reports.
    int kind = 0;
    if (word == "NUNCHUCK")
        kind = kNunchuck;
    else if (word == "CLASSIC")
        kind = kClassic;
    else if (word == "WII")
        kind = AcceptKeyword("NUNCHUCK") ? kNunchuck : kClassic;
    // WII item and WII CLASSIC item mean the same. The optional word is swallowed here, or it
    // would be read as the item.
    if (word == "WII" && kind == kClassic)
        AcceptKeyword("CLASSIC");
    if (!Require(kind != 0, "Use DEVICE(WII [CLASSIC] item), DEVICE(NUNCHUCK item), DEVICE(GAMEPAD n, item) or "
                            "DEVICE(MOUSE n, item)"))
        return;
    FnDeviceWii(result, kind);
}

void FnKeydown(InterpValue& result)
{
    if (!ExpectText("(", "Expected ("))
        return;
    const int64_t n = EvalInteger();
    if (!ExpectText(")", "Expected )") || !Require(n >= 0 && n <= kLocksSelector, "KEYDOWN(n): n must be 0 to 8") ||
        !Require(g_Board.usb, "KEYDOWN needs a USB keyboard board: pick one ending in USB in the Hardware list"))
        return;
    // The program looks at the keyboard itself now: what was typed before is no longer for INKEY$.
    g_KeyBuffer.clear();
    // The answer in advance for the two ways out that set nothing: no keyboard focus, or fewer
    // characters held than n.
    SetValueInteger(result, 0);
    if (!HostHasKeyboardFocus())
        return;
    const std::vector<int> held = GetHeldPcKeys();
    if (n == kModifiersSelector)
        return SetValueInteger(result, HeldModifiers(held));
    if (n == kLocksSelector)
        return SetValueInteger(result, GetPcLockStates());
    const std::vector<int> characters = HeldCharacters(held);
    if (n == 0)
        return SetValueInteger(result, int64_t(characters.size()));
    // Here n is 1 to 6. With two characters held, KEYDOWN(2) gives the second and KEYDOWN(3) keeps
    // the 0.
    if (size_t(n) <= characters.size())
        SetValueInteger(result, characters[n - 1]);
}

} // namespace host
