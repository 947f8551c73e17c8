/*
 * Carries out the LCD and I2CLCD statements against one simulated character display, g_CharLcd,
 * which both keywords share. StmtLcd reads a first word and hands over to the form it names; when
 * no form matches, it goes back and reads a line, a position and a text. The keyword changes only
 * the arguments of INIT and the wording of messages. Text is refused unless the display is active,
 * so INIT has to come first.
 */
#include "host/interpreter/hardware/lcd_statement.h"

#include "host/devices/models/char_lcd.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/hardware/pins/pin_argument.h"

#include <algorithm>

namespace host {
namespace {

constexpr int kLcdInitPins = 6;
constexpr int kCentringWidths[] = {8, 16, 20, 40};

// LCD INIT d4, d5, d6, d7, rs, en | I2CLCD INIT addr [, ...]
void Init(std::string_view keyword)
{
    if (keyword == "LCD") {
        for (int i = 0; i < kLcdInitPins; ++i) {
            if (i > 0 && !ExpectCommaOrError("Use LCD INIT d4, d5, d6, d7, rs, en"))
                return;
            const int gp = ParsePinArgument();
            if (ErrorPending())
                return;
            SetPinDeviceUse(gp, "LCD");
        }
        UpdatePinDisplay();
    } else {
        EvalNumber(); // the backpack's address: the simulated display answers at any
        SkipRestOfStatement();
    }
    if (!ExpectStatementEnd())
        return;
    StartCharLcd(keyword);
    AddSimulationLogLine(std::string(keyword) + " INIT: the Character LCD window shows it");
}

// ON 1, OFF 0, BLINK 2, or a number.
int64_t EvalSwitchValue()
{
    if (AcceptKeyword("ON"))
        return 1;
    if (AcceptKeyword("OFF"))
        return 0;
    if (AcceptKeyword("BLINK"))
        return 2;
    return EvalInteger();
}

void Cursor(std::string_view keyword)
{
    // Only the low two bits count: ON gives 1, and ON, BLINK gives 1 | 2 = 3.
    int style = static_cast<int>(EvalSwitchValue() & 3);
    if (AcceptText(",")) {
        if (!ExpectKeyword("BLINK", "Use " + std::string(keyword) + " CURSOR ON | OFF [, BLINK]"))
            return;
        style |= 2;
    }
    if (!ExpectStatementEnd())
        return;
    g_CharLcd.cursor_style = style;
    g_CharLcd.redraw = true;
}

void Backlight()
{
    const int64_t value = EvalSwitchValue();
    if (!ExpectStatementEnd())
        return;
    g_CharLcd.backlight = value != 0;
    g_CharLcd.redraw = true;
}

// The bytes before a failing one are sent.
void SendBytes(bool is_data)
{
    do {
        const int64_t value = EvalInteger();
        if (ErrorPending())
            return;
        // Only the low eight bits go out: 321 is sent as 65.
        CharLcdCommand(static_cast<int>(value & 0xFF), is_data);
    } while (AcceptText(","));
    ReportLeftoverText();
}

// The display's own character codes: a character beyond Latin-1 has none.
std::string ToLcdBytes(std::u16string_view text)
{
    std::string bytes;
    // Goes by UTF-16 unit, so a character outside the Basic Multilingual Plane turns into two
    // question marks, and both count when the text is centred.
    for (const char16_t unit : text)
        bytes += unit < 0x100 ? static_cast<char>(unit) : '?';
    return bytes;
}

// LCD line, pos | C8 | C16 | C20 | C40, text
void WriteText(std::string_view keyword, const std::string& usage)
{
    const int64_t line = EvalInteger();
    if (!ExpectCommaOrError(usage))
        return;
    int centring_width = 0;
    // The second argument is a centring word or an expression, and an expression can begin with a
    // name too. The place is kept so that a word other than C8, C16, C20 or C40 can be read again
    // as part of an expression.
    const size_t before_position = g_StatementText.position;
    const std::string word = ScanName();
    for (const int width : kCentringWidths) {
        if (word == "C" + std::to_string(width))
            centring_width = width;
    }
    int64_t position = 0;
    if (centring_width == 0) {
        g_StatementText.position = before_position;
        position = EvalInteger();
    }
    if (!ExpectCommaOrError(usage))
        return;
    const InterpValue value = EvalExpression();
    if (ErrorPending())
        return;
    const std::string text = value.IsString() ? ToLcdBytes(value.text) : PrintTextOfValue(value);
    // C16 with a six-character text gives (16 - 6) / 2 + 1 = 6. A text of 12 characters under C8
    // gives -1, which the clamp below raises to 0.
    if (centring_width != 0)
        position = (centring_width - static_cast<int64_t>(text.size())) / 2 + 1;
    // Tested after the arguments have been evaluated, so an error in the text is reported ahead of
    // a missing INIT.
    if (!Require(g_CharLcd.active, std::string(keyword) + " INIT has not been run") || !ExpectStatementEnd())
        return;
    const int64_t line_number = line;
    if (!Require(line_number >= 1 && line_number <= kCharLcdMaxLines, "LCD line must be 1 to 4"))
        return;
    // The clamp comes before the narrowing to int, so a huge position cannot wrap round to a small
    // one.
    WriteCharLcdText(static_cast<int>(line_number), static_cast<int>(std::clamp<int64_t>(position, 0, 1000)), text);
}

} // namespace

void StmtLcd(std::string_view keyword)
{
    const std::string name(keyword);
    const std::string usage = "Use " + name + " INIT ..., " + name + " line, pos, text$, " + name +
                              " CLEAR, CLOSE, CMD or DATA";
    const size_t start = g_StatementText.position;
    const std::string word = ScanName();
    if (word == "INIT")
        return Init(keyword);
    if (word == "CLOSE") {
        if (ExpectStatementEnd())
            g_CharLcd.active = false, g_CharLcd.redraw = true;
        return;
    }
    if (word == "CLEAR") {
        if (ExpectStatementEnd())
            ResetCharLcd();
        return;
    }
    if (word == "CURSOR")
        return Cursor(keyword);
    if (word == "BACKLIGHT")
        return Backlight();
    if (word == "CMD" || word == "DATA")
        return SendBytes(word == "DATA");
    // The word may have been the start of the line expression, such as a variable's name, so
    // WriteText must read from the beginning.
    g_StatementText.position = start;
    WriteText(keyword, usage);
}

} // namespace host
