// Keys, named by the key itself and never by the symbol that it types. The numbers are the usual virtual-key codes,
// which the key tables of the simulated keyboards are written in.
#pragma once

#include <compare>

namespace ui {

enum class Key {
    None = 0,
    Cancel = 3, // Ctrl+Break
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Shift = 16,
    Control = 17,
    Alt = 18,
    Pause = 19,
    CapsLock = 20,
    Escape = 27,
    Space = 32,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Insert = 45,
    Delete = 46,
    // '0' to '9' and 'A' to 'Z' are their own codes: see CharacterKey.
    Meta = 91, // the left Windows key
    RightMeta = 92,
    Keypad0 = 96, // ten of them
    F1 = 112,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    NumLock = 144,
    ScrollLock = 145,
    LeftShift = 160,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Semicolon = 186,
    Equals = 187,
    Comma = 188,
    Minus = 189,
    Period = 190,
    Slash = 191,
    Backquote = 192,
    LeftBracket = 219,
    Backslash = 220,
    RightBracket = 221,
    Quote = 222,
};

inline constexpr int kKeyCodeCount = 256;

// The key of a digit or a capital letter.
constexpr Key CharacterKey(char character)
{
    return Key(character);
}

struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
    auto operator<=>(const Modifiers&) const = default;
};

struct KeyCombination {
    constexpr KeyCombination(Key key, Modifiers modifiers = {}) : key(key), modifiers(modifiers) {}
    auto operator<=>(const KeyCombination&) const = default;

    Key key;
    Modifiers modifiers;
};

constexpr KeyCombination Shift(Key key)
{
    return {key, {.shift = true}};
}

constexpr KeyCombination Ctrl(Key key)
{
    return {key, {.control = true}};
}

constexpr KeyCombination Ctrl(char letter)
{
    return Ctrl(CharacterKey(letter));
}

// Whether the key is held in one of the program's windows. Losing the focus releases every key.
bool IsKeyDown(Key key);

// Whether the key has gone down since the last call for it, however briefly.
bool WasKeyPressed(Key key);

// As far as the letters typed so far have shown it.
bool IsCapsLockOn();

// Num Lock and Scroll Lock, as the presses seen since the start have toggled them; off at the start.
bool IsLockOn(Key key);

// Whether one of the program's windows has the keyboard focus.
bool HasKeyboardFocus();

} // namespace ui
