/*
 * Reads a pin argument at the scan position and returns its GP number, or raises an error and
 * returns -1. ParsePinArgument tries a bare GP literal first and then evaluates an expression,
 * whose string value is taken as a GP name and whose number as a physical pin. The result may
 * index g_PinState only once -1 has been ruled out. EvalPinOrNumber serves arguments that can also
 * be an ordinary number.
 */
#include "host/interpreter/hardware/pins/pin_argument.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/board.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/integers.h"
#include "host/interpreter/core/variables/scopes.h"

namespace host {
namespace {

constexpr int kMostPhysicalPin = 62;
constexpr int kMostGpDigits = 2;

bool IsDigitAt(size_t position)
{
    return common::IsDigit(CharCodeAt(position));
}

// GP and digits, right here: no expression could start so.
bool AtGpLiteral()
{
    SkipBlanks();
    const size_t at = g_StatementText.position;
    // Setting bit 0x20 folds G to g. The digit is required so that a variable's name such as gpio
    // is left to the expression.
    return (CharCodeAt(at) | 0x20) == 'g' && (CharCodeAt(at + 1) | 0x20) == 'p' && IsDigitAt(at + 2);
}

int ParseGpLiteral()
{
    g_StatementText.position += 2;
    int64_t gp = 0;
    while (IsDigitAt(g_StatementText.position)) {
        // The cap keeps a long run of digits from overflowing, and the capped value is still
        // refused as above highest_gp.
        gp = std::min<int64_t>(gp * 10 + (CharCodeAt(g_StatementText.position) - '0'), INT32_MAX);
        ++g_StatementText.position;
    }
    if (gp > g_Board.highest_gp)
        return SetInterpreterError("Invalid pin GP" + std::to_string(gp)), -1;
    if (g_Board.IsRadioPin(static_cast<int>(gp)))
        return SetInterpreterError(GpText(static_cast<int>(gp)) + " is used by the WiFi chip on the Netwren"), -1;
    return static_cast<int>(gp);
}

// Notes the name of a plain variable that makes up the whole argument, so that the pin can be shown by it.
void NoteArgumentName()
{
    const size_t start = g_StatementText.position;
    const std::string name = ScanName();
    const size_t end = g_StatementText.position;
    const char16_t next = PeekChar();
    // The name is kept for led but not for led + 1, where the next character is neither the end, a
    // comma nor a closing bracket.
    if (!name.empty() && next != u'(' && (next == 0 || next == u',' || next == u')') && FindVariable(name))
        g_PinArgumentName = common::ToUtf8(g_StatementText.text.substr(start, end - start));
    g_StatementText.position = start;
}

int PinOfNumber(double value)
{
    // The number is a position on the board, not a GP number, and is rounded: 24.6 means physical
    // pin 25.
    const int64_t pin = RoundHalfAway(value);
    const int highest = g_Board.rp2350b ? kMostPhysicalPin : 40;
    if (pin < 1 || pin > highest)
        return SetInterpreterError("Invalid pin " + std::to_string(pin)), -1;
    const int gp = GetGpOfPhysicalPin(pin);
    if (gp < 0)
        return SetInterpreterError("Pin " + std::to_string(pin) + " is not a GPIO pin"), -1;
    return gp;
}

int PinOfName(std::string text)
{
    text = common::UpperCase(text);
    size_t digits = 0;
    while (2 + digits < text.size() && common::IsDigit(text[2 + digits]))
        ++digits;
    const char after = 2 + digits < text.size() ? text[2 + digits] : '\0';
    // GP5 and gp05 pass. GP123 fails for its third digit, and GP5A, GP5_ and GP5.1 for the
    // character after the digits. With one or two digits assured, stoi below cannot throw.
    if (text.size() < 3 || !text.starts_with("GP") || digits == 0 || digits > kMostGpDigits ||
        common::IsLetterOrDigit(after) || after == '_' || after == '.')
        return SetInterpreterError("Invalid pin string"), -1;
    const int gp = std::stoi(text.substr(2, digits));
    if (gp > g_Board.highest_gp || g_Board.IsRadioPin(gp))
        return SetInterpreterError("Invalid GPIO"), -1;
    return gp;
}

} // namespace

std::string GpText(int gp)
{
    return "GP" + std::to_string(gp);
}

int ParsePinArgument()
{
    // Cleared first, so that a literal or a failed argument does not keep the name noted for an
    // earlier one.
    g_PinArgumentName.clear();
    if (AtGpLiteral())
        return ParseGpLiteral();
    NoteArgumentName();
    const InterpValue value = EvalExpression();
    if (ErrorPending())
        return -1;
    return value.IsString() ? PinOfName(common::ToUtf8(value.text)) : PinOfNumber(value.number);
}

double EvalPinOrNumber()
{
    SkipBlanks();
    const size_t start = g_StatementText.position;
    const auto starts_gp = [&] {
        const char16_t g = CharCodeAt(start), p = CharCodeAt(start + 1);
        return (g == 'G' || g == 'g') && (p == 'P' || p == 'p');
    };
    if (starts_gp())
        return ParsePinArgument();
    const InterpValue value = EvalExpression();
    if (ErrorPending())
        return 0;
    // A string can only name a pin, so the scan goes back and ParsePinArgument reads the same
    // argument from its start.
    if (value.IsString()) {
        g_StatementText.position = start;
        return ParsePinArgument();
    }
    return value.number;
}

} // namespace host
