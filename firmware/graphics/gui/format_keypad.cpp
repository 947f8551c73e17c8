// The keypad of a FORMATBOX: the format says, position by position, which keys may be typed, and fills in its
// literals by itself.
//
// A format is a row of elements: a rule character and the placeholder shown until it is typed ("2h" is the first
// digit of an hour, 0-2, shown as "h"), or a literal in brackets, such as "(:)". A rule at the very end has no
// placeholder.
#include "firmware/graphics/gui/control_drawing.h"
#include "firmware/graphics/gui/controls.h"
#include "firmware/graphics/gui/keypads.h"
#include "firmware/graphics/gui/touch_processing.h"
#include "firmware/graphics/text/text.h"
#include "firmware/devices/touch/pointer.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace fw {
namespace {

constexpr int kKeys = 12;
enum FormatKey { kBack = 0, kZero = 1, kCancel = 2, kFirstChoice = 7, kSecondChoice = 10 };
// The index is the key number given to GetSingleKeyCoord. Digits 1 to 9 sit at digit + 2, so "5"
// is key 7 and "8" is key 10, the two keys that EnableChoices relabels.
constexpr const char* FmtKeyCaption[kKeys] = {"<<<", "0", "Can", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

struct BuiltIn {
    const char* keyword;
    const char* format;
};
constexpr BuiltIn kBuiltIns[] = {
    {"DATETIME1", "3dDd(/)1mMm(/)9y9y( )1hMh(:)5m9m( )A"},
    {"DATETIME2", "3dDd(/)1mMm(/)9y9y( )2hHh(:)5m9m"},
    {"DATETIME3", "1mMm(/)3dDd(/)9y9y( )1hMh(:)5m9m( )A"},
    {"DATETIME4", "1mMm(/)3dDd(/)9y9y( )2hHh(:)5m9m"},
    {"DATE1", "3dDd(/)1mMm(/)9y9y"},
    {"DATE2", "1mMm(/)3dDd(/)9y9y"},
    {"DATE3", "9y9y9y9y(/)1mMm(/)3dDd"},
    {"TIME1", "2hHh(:)5m9m"},
    {"TIME2", "2hHh(:)5m9m(:)5s9s"},
    {"TIME3", "1hMh(:)5m9m( )A"},
    {"TIME4", "1hMh(:)5m9m(:)5s9s( )A"},
    {"LAT1", "8d9d(` )5m9m(' )5s9s(\" )N"},
    {"LAT2", "8d9d(` )5m9m(' )5s9s(.)9s(\" )N"},
    {"LONG1", "1dLd9d(` )5m9m(' )5s9s(\" )E"},
    {"LONG2", "1dLd9d(` )5m9m(' )5s9s(.)9s(\" )E"},
    {"ANGLE1", "9d9d9d(` )5m9m(')"},
};

// Where typing stands: in the format and in the text, and where each typed element began, for "<<<".
struct FormatState {
    // `position` counts in the format and `insertion` in the text, and they drift apart: in
    // "2hHh(:)5m9m", after 1 and 2 are typed, the text is "12:", position is 7, insertion 3 and
    // typed 2.
    int position = 0;
    int insertion = 0;
    int typed = 0;
    std::array<std::array<int16_t, 2>, kControlTextSize> starts{};
};
constinit FormatState state = {};
// Rebuilt with `captions` at each keypad drawing. PenDown and Type read both, so what counts is
// the keypad as last drawn.
constinit std::array<bool, kKeys> FmtKeyEnabled = {};
constinit std::array<const char*, kKeys> captions = {};

GuiControl& Edited()
{
    return Ctrl[InvokingCtrl];
}

const char* Format()
{
    return Edited().format ? Edited().format : "";
}

bool IsLiteral(const char* at)
{
    return *at == '(';
}

// The position behind the element at `at`.
int ElementEnd(const char* format, int at)
{
    // In "2hHh(:)5m9m" the element at 0 ends at 2 and the literal at 4 ends at 7. A literal
    // without its closing bracket runs to the end of the format. `at` must not be on the
    // terminator, as the next character is read.
    if (IsLiteral(format + at)) {
        const char* close = std::strchr(format + at, ')');
        return close ? static_cast<int>(close - format) + 1 : static_cast<int>(std::strlen(format));
    }
    return format[at + 1] ? at + 2 : at + 1;
}

void Insert(std::string_view characters)
{
    char* text = Edited().text;
    for (const char c : characters) {
        // Characters beyond the block's 255 are dropped, which leaves room for the terminator.
        if (state.insertion >= kMaxControlText)
            break;
        text[state.insertion++] = c;
    }
    text[state.insertion] = 0;
}

// Literals are typed by themselves.
void CopyLiterals()
{
    const char* format = Format();
    // A loop, since literals may follow one another; afterwards position stands on a rule or at
    // the end of the format.
    while (IsLiteral(format + state.position)) {
        const int end = ElementEnd(format, state.position);
        const int close = format[end - 1] == ')' ? end - 1 : end;
        Insert({format + state.position + 1, static_cast<size_t>(std::max(close - state.position - 1, 0))});
        state.position = end;
    }
}

void EnableDigits(int from, int to)
{
    for (int digit = from; digit <= to; ++digit)
        FmtKeyEnabled[digit == 0 ? kZero : digit + 2] = true;
}

void EnableChoices(const char* first, const char* second)
{
    // The first choice goes on the key of digit 8 and the second on that of digit 5. The captions
    // are replaced as well, because Type inserts the caption itself.
    captions[kSecondChoice] = first;
    captions[kFirstChoice] = second;
    FmtKeyEnabled[kSecondChoice] = FmtKeyEnabled[kFirstChoice] = true;
}

void EnableForRule(char rule, char previous)
{
    // The second digit depends on the one before it. D allows 01-09 after 0 and 30-31 after 3; M
    // allows 01-09 or 10-12; H stops at 23; L after a 1 stops at 7, so that with the next digit a
    // longitude reaches at most 179. A digit as rule is the highest digit allowed, so 5 enables 0
    // to 5. Anything else, the terminator included, enables no key.
    switch (rule) {
    case 'D': return previous == '0' ? EnableDigits(1, 9) : previous == '3' ? EnableDigits(0, 1) : EnableDigits(0, 9);
    case 'M': return previous == '0' ? EnableDigits(1, 9) : EnableDigits(0, 2);
    case 'H': return previous >= '2' ? EnableDigits(0, 3) : EnableDigits(0, 9);
    case 'L': return previous == '0' ? EnableDigits(0, 9) : EnableDigits(0, 7);
    case 'A': return EnableChoices("AM", "PM");
    case 'N': return EnableChoices("N", "S");
    case 'E': return EnableChoices("E", "W");
    case '+': return EnableChoices("+", "-");
    default:
        if (rule >= '0' && rule <= '9')
            EnableDigits(0, rule - '0');
        return;
    }
}

char Previous()
{
    // Looks at the text and not at the format, so a literal that was filled in counts too; 0 when
    // the text is empty.
    return state.insertion > 0 ? Edited().text[state.insertion - 1] : 0;
}

void DrawFmtKeypad(int highlighted)
{
    captions = {};
    // The plain captions must be restored before EnableForRule, or "AM" and "PM" would stay on the
    // keys for the next rule.
    std::copy(std::begin(FmtKeyCaption), std::end(FmtKeyCaption), captions.begin());
    FmtKeyEnabled = {};
    FmtKeyEnabled[kCancel] = true;
    FmtKeyEnabled[kBack] = state.typed > 0;
    EnableForRule(Format()[state.position], Previous());
    const GuiControl& c = Edited();
    for (int key = 0; key < kKeys; ++key) {
        int fc = FmtKeyEnabled[key] ? c.fc : ChangeBright(c.fc, -55), bc = c.bc;
        if (key == highlighted)
            std::swap(fc, bc);
        DrawSingleKey(false, GetSingleKeyCoord(key, false), captions[key], fc, bc);
    }
}

// Shows the text, a cursor and what remains of the format, within the text block; the text itself is left as typed.
void DrawFmtControl()
{
    char* text = Edited().text;
    const char* format = Format();
    // The rest of the format is written behind the typed text for this drawing only. In
    // "2hHh(:)5m9m" after a 1, the block holds "1", the reverse mark and "h:mm".
    int length = state.insertion;
    const auto add = [&](char c) {
        if (length < kMaxControlText)
            text[length++] = c;
    };
    if (format[state.position])
        add(static_cast<char>(kReverseNextCharacter));
    for (int at = state.position; format[at];) {
        const int end = ElementEnd(format, at);
        if (IsLiteral(format + at)) {
            for (int n = at + 1; n < end && format[n] != ')'; ++n)
                add(format[n]);
        } else if (end == at + 2) {
            add(format[at + 1]);
        }
        at = end;
    }
    text[length] = 0;
    DrawControl(InvokingCtrl);
    // Cuts the placeholders off again, so they never become part of the finished text.
    text[state.insertion] = 0;
}

void Close(bool cancelled)
{
    // The old text goes back while InvokingCtrl still names this control, hence before
    // FinishKeypad.
    if (cancelled)
        CopyText(Edited().text, CancelValue);
    KeyPadErase(false);
    FinishKeypad();
}

void Open()
{
    KeyPadErase(false);
    state = {};
    // The old text is lost here, so CancelValue must have been filled before the keypad opens.
    Edited().text[0] = 0;
    // Literals at the start are passed first, because the keys drawn next depend on the rule at
    // position. "<<<" cannot remove them, as they are not counted in `typed`.
    CopyLiterals();
    DrawFmtKeypad(-1);
    DrawFmtControl();
    GUIKeyDown = -1;
}

void Back()
{
    if (state.typed == 0)
        return;
    --state.typed;
    // Returning to where the last typed element began also takes away literals filled in after it:
    // "12:" becomes "1" in one step.
    state.position = state.starts[state.typed][0];
    state.insertion = state.starts[state.typed][1];
    Edited().text[state.insertion] = 0;
}

void Type(int key)
{
    // Both starts are saved before anything is inserted, as one key may add several characters,
    // such as "AM" or a digit and the literal behind it.
    state.starts[state.typed++] = {static_cast<int16_t>(state.position), static_cast<int16_t>(state.insertion)};
    Insert(captions[key]);
    state.position = ElementEnd(Format(), state.position);
    CopyLiterals();
}

void PenDown()
{
    int key = -1;
    for (int n = 0; n < kKeys; ++n)
        if (GetSingleKeyCoord(n, false).Holds(TouchX, TouchY))
            key = n;
    // Disabled keys and touches beside the keys are ignored.
    if (key < 0 || !FmtKeyEnabled[key] || (key == kBack && state.typed == 0))
        return;
    DrawFmtKeypad(key);
    ClickTimer = ClickTimer + 3;
    if (key == kCancel)
        return Close(true);
    if (key == kBack) {
        Back();
    } else {
        Type(key);
        // There is no key to confirm: the last element closes the keypad and keeps the text. Type
        // has already added a literal at the end, so "9d9d9d(` )5m9m(')" gets its final ' after
        // the fifth digit.
        if (!Format()[state.position])
            return Close(false);
    }
    GUIKeyDown = key;
    DrawFmtControl();
}

} // namespace

std::string_view BuiltInFormat(std::string_view keyword)
{
    // The match is exact, case included. The views point to string literals, so they stay valid
    // and are zero-terminated; an unknown keyword gives an empty view.
    for (const BuiltIn& row : kBuiltIns)
        if (keyword == row.keyword)
            return row.format;
    return {};
}

bool FormatBoxIsBeingDrawn()
{
    return InvokingCtrl && Ctrl[InvokingCtrl].type == ControlType::FormatBox;
}

void DrawFmtBox(SurfaceOp op)
{
    // Lets callers such as DeleteControl send Cancel without knowing which kind of control is
    // being edited.
    if (!FormatBoxIsBeingDrawn())
        return;
    CursorHide();
    switch (op) {
    case SurfaceOp::Open: return Open();
    case SurfaceOp::Redraw: DrawFmtKeypad(-1); return DrawFmtControl();
    case SurfaceOp::PenDown: return PenDown();
    case SurfaceOp::PenUp:
        // PenDown highlights a key before Type moves on, so the keys for the next element appear
        // only now, when the pen lifts.
        if (GUIKeyDown >= 0)
            DrawFmtKeypad(-1);
        GUIKeyDown = -1;
        return;
    case SurfaceOp::Cancel: return Close(true);
    }
}

} // namespace fw
