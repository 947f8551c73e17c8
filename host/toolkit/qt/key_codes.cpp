// Qt names a key by what it types; the toolkit names the key itself.
#include "host/toolkit/qt/input.h"

namespace ui {
namespace {

// One row for each key that needs translating. KeyOf searches by position and then by either Qt
// code; ToQt searches by key and gives the plain code.
struct KeyName {
    Key key;
    Qt::Key plain;
    Qt::Key shifted; // on a US keyboard
    // 0 leaves the row out of the search by position.
    int position;    // X11 key code, which finds the key under any other layout
};

// Qt also reports this code for a key it cannot name, so KeyOf must refuse it. Otherwise such a
// key would match the first row without a shifted code, Backspace.
constexpr Qt::Key kNone = Qt::Key_unknown;

// In some rows the second code is not a shifted one but another that counts as the same key: Enter
// for Return, AltGr for Alt, the left Super for Meta.
constexpr KeyName kKeyNames[] = {
    {CharacterKey('1'), Qt::Key_1, Qt::Key_Exclam, 10},
    {CharacterKey('2'), Qt::Key_2, Qt::Key_At, 11},
    {CharacterKey('3'), Qt::Key_3, Qt::Key_NumberSign, 12},
    {CharacterKey('4'), Qt::Key_4, Qt::Key_Dollar, 13},
    {CharacterKey('5'), Qt::Key_5, Qt::Key_Percent, 14},
    {CharacterKey('6'), Qt::Key_6, Qt::Key_AsciiCircum, 15},
    {CharacterKey('7'), Qt::Key_7, Qt::Key_Ampersand, 16},
    {CharacterKey('8'), Qt::Key_8, Qt::Key_Asterisk, 17},
    {CharacterKey('9'), Qt::Key_9, Qt::Key_ParenLeft, 18},
    {CharacterKey('0'), Qt::Key_0, Qt::Key_ParenRight, 19},
    {Key::Minus, Qt::Key_Minus, Qt::Key_Underscore, 20},
    {Key::Equals, Qt::Key_Equal, Qt::Key_Plus, 21},
    {Key::LeftBracket, Qt::Key_BracketLeft, Qt::Key_BraceLeft, 34},
    {Key::RightBracket, Qt::Key_BracketRight, Qt::Key_BraceRight, 35},
    {Key::Semicolon, Qt::Key_Semicolon, Qt::Key_Colon, 47},
    {Key::Quote, Qt::Key_Apostrophe, Qt::Key_QuoteDbl, 48},
    {Key::Backquote, Qt::Key_QuoteLeft, Qt::Key_AsciiTilde, 49},
    {Key::Backslash, Qt::Key_Backslash, Qt::Key_Bar, 51},
    {Key::Comma, Qt::Key_Comma, Qt::Key_Less, 59},
    {Key::Period, Qt::Key_Period, Qt::Key_Greater, 60},
    {Key::Slash, Qt::Key_Slash, Qt::Key_Question, 61},
    {Key::Backspace, Qt::Key_Backspace, kNone, 0},
    {Key::Tab, Qt::Key_Tab, Qt::Key_Backtab, 0},
    {Key::Return, Qt::Key_Return, Qt::Key_Enter, 0},
    {Key::Shift, Qt::Key_Shift, kNone, 0},
    {Key::Control, Qt::Key_Control, kNone, 0},
    {Key::Alt, Qt::Key_Alt, Qt::Key_AltGr, 0},
    {Key::Meta, Qt::Key_Meta, Qt::Key_Super_L, 0},
    {Key::Pause, Qt::Key_Pause, kNone, 127},
    {Key::Cancel, Qt::Key_Cancel, kNone, 0},
    {Key::CapsLock, Qt::Key_CapsLock, kNone, 0},
    {Key::NumLock, Qt::Key_NumLock, kNone, 0},
    {Key::ScrollLock, Qt::Key_ScrollLock, kNone, 0},
    {Key::Escape, Qt::Key_Escape, kNone, 0},
    {Key::Space, Qt::Key_Space, kNone, 0},
    {Key::PageUp, Qt::Key_PageUp, kNone, 0},
    {Key::PageDown, Qt::Key_PageDown, kNone, 0},
    {Key::End, Qt::Key_End, kNone, 0},
    {Key::Home, Qt::Key_Home, kNone, 0},
    {Key::Left, Qt::Key_Left, kNone, 0},
    {Key::Up, Qt::Key_Up, kNone, 0},
    {Key::Right, Qt::Key_Right, kNone, 0},
    {Key::Down, Qt::Key_Down, kNone, 0},
    {Key::Insert, Qt::Key_Insert, kNone, 0},
    {Key::Delete, Qt::Key_Delete, kNone, 0},
};

} // namespace

Key KeyOf(const QKeyEvent& event)
{
    const int code = event.key();
    // Letters have the same codes on both sides and go by what is typed, not by position, so they
    // follow the user's layout.
    if (code >= Qt::Key_A && code <= Qt::Key_Z)
        return Key(code);
    // The function keys are consecutive in both enumerations, so F3 is F1 + 2.
    if (code >= Qt::Key_F1 && code <= Qt::Key_F12)
        return Key(int(Key::F1) + code - Qt::Key_F1);
    // Only the keypad flag tells these digits from the top row, whose digits go on to the table.
    if (code >= Qt::Key_0 && code <= Qt::Key_9 && event.modifiers().testFlag(Qt::KeypadModifier))
        return Key(int(Key::Keypad0) + code - Qt::Key_0);
    // Position comes before code, since another layout types other characters there. On a French
    // one the key at 10 types "&", which by code would be taken for 7 but by position is 1.
    for (const KeyName& name : kKeyNames) {
        if (name.position != 0 && name.position == int(event.nativeScanCode()))
            return name.key;
    }
    // This finds the rows without a position, and events whose scan code matches no row.
    for (const KeyName& name : kKeyNames) {
        if (code != kNone && (code == name.plain || code == name.shifted))
            return name.key;
    }
    return Key::None;
}

Qt::Key ToQt(Key key)
{
    if (key >= Key::F1 && key <= Key::F12)
        return Qt::Key(Qt::Key_F1 + int(key) - int(Key::F1));
    for (const KeyName& name : kKeyNames) {
        // The shifted code is never returned, so shifted keys need the modifier passed separately.
        if (name.key == key)
            return name.plain;
    }
    // Letters have no row and end here with their shared code.
    return Qt::Key(key);
}

Modifiers FromQt(Qt::KeyboardModifiers modifiers)
{
    // Other flags, such as Meta, are dropped, so ApplyShortcut takes Control+Meta+A for Control+A.
    return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier),
            modifiers.testFlag(Qt::AltModifier)};
}

Qt::KeyboardModifiers ToQt(Modifiers modifiers)
{
    return Qt::KeyboardModifiers()
        .setFlag(Qt::ShiftModifier, modifiers.shift)
        .setFlag(Qt::ControlModifier, modifiers.control)
        .setFlag(Qt::AltModifier, modifiers.alt);
}

} // namespace ui
