// The national tables of a USB keyboard, and how one key maps to a firmware key code. Pure data and arithmetic, so
// any thread may use them.
#pragma once

#include <array>
#include <cstdint>

namespace fw::usb {

// Indexed by the HID usage code of page 7: the unshifted and the shifted code, 0 for no character.
struct KeyPair {
    uint16_t plain;
    uint16_t shifted;
};
inline constexpr int kLayoutKeys = 104;
using KeyLayout = std::array<KeyPair, kLayoutKeys>;

// Values of the option field `USBKeyboard` name the layouts; 0 and 4 (IT) have no table of their own.
const KeyLayout* LayoutFor(int usb_keyboard_option);
const KeyLayout& UsLayout();

// Modifier bits of a boot report.
enum ModifierBits : uint8_t {
    kLeftCtrl = 0x01,
    kLeftShift = 0x02,
    kLeftAlt = 0x04,
    kLeftGui = 0x08,
    kRightCtrl = 0x10,
    kRightShift = 0x20,
    kRightAlt = 0x40, // AltGr
    kRightGui = 0x80,
};

inline constexpr uint8_t kUsageCapsLock = 0x39;
inline constexpr uint8_t kUsageScrollLock = 0x47;
inline constexpr uint8_t kUsageNumLock = 0x53;

struct LockState {
    bool caps = false;
    bool num = false;
};

// The code of one key under the given modifiers, 0 for none. `usb_keyboard_option` chooses the AltGr characters.
int MapKeyToChar(const KeyLayout& layout, int usb_keyboard_option, uint8_t usage, uint8_t modifiers, LockState locks);

// Which key of the layout types this character, and with which modifiers: the simulated keyboard's way back.
struct TypedKey {
    uint8_t usage = 0; // 0 when no key of the layout produces the character
    uint8_t modifiers = 0;
};
TypedKey KeyForCharacter(const KeyLayout& layout, int character);

} // namespace fw::usb
