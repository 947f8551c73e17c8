// The firmware's key codes, and the keys held on a keyboard that is attached to the board.
#pragma once

#include <cstdint>

namespace fw {

enum Key : int {
    kNoKey = -1,
    kKeyBreak = 3,
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyLineFeed = 10,
    kKeyEnter = 13,
    kKeyEscape = 27,
    kKeyDelete = 127,
    kKeyUp = 128,
    kKeyDown = 129,
    kKeyLeft = 130,
    kKeyRight = 131,
    kKeyInsert = 132,
    kKeyHome = 134,
    kKeyEnd = 135,
    kKeyPageUp = 136,
    kKeyPageDown = 137,
    kKeyF1 = 145,
    kKeyF2,
    kKeyF3,
    kKeyF4,
    kKeyF5,
    kKeyF6,
    kKeyF7,
    kKeyF8,
    kKeyF9,
    kKeyF10,
    kKeyF11,
    kKeyF12,
    kKeyPrintScreen = 157,
    kKeyShiftF3 = 179,
    kKeyShiftF4,
    kKeyShiftF5,
    kKeyShiftF6,
    kKeyShiftF7,
    kKeyShiftF8,
    kKeyShiftF9,
    kKeyShiftF10,
};

// The code of a control key: ControlKey('C') is 3.
constexpr int ControlKey(char letter)
{
    return letter & 0x1F;
}

constexpr bool IsPrintableKey(int key)
{
    return key >= ' ' && key <= '~';
}

// A character that program text may hold: ASCII, or a Latin-1 letter or sign (0xA0 to 0xFE), which the tokeniser
// folds onto ASCII. The codes of the cursor and function keys lie between them.
constexpr bool IsProgramCharacter(uint8_t c)
{
    return IsPrintableKey(c) || (c >= 0xA0 && c <= 0xFE);
}

// Kept by whichever keyboard driver is in use, read by KEYDOWN: the keys held (0 = free), then the modifier bits.
constexpr int kMaxKeysDown = 6;
extern volatile int PS2KeyDown[kMaxKeysDown + 1];
extern volatile bool CapsLock;
extern volatile bool NumLock;

} // namespace fw
