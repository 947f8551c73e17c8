// The USB keyboard's national tables: which code a key gives under its modifiers and locks, and which key the
// simulated keyboard presses to type a character.
#include <gtest/gtest.h>

#include "firmware/usb/key_layouts.h"

namespace fw::usb {
namespace {

constexpr uint8_t kShift = kLeftShift;
constexpr uint8_t kCtrl = kLeftCtrl;
constexpr uint8_t kAltGr = kRightAlt;

struct Case {
    int layout; // the USBKeyboard option
    uint8_t usage;
    uint8_t modifiers;
    LockState locks;
    int code;
};

TEST(UsbKeys, KeysMapByLayoutModifiersAndLocks)
{
    const LockState none{};
    const LockState caps{.caps = true};
    const LockState num{.num = true};
    const Case cases[] = {
        {1, 0x1F, kShift, none, '@'},                               // Shift+2
        {6, 0x1F, kShift, none, '"'},                               // UK
        {2, 0x1F, kShift, none, '2'},                               // FR
        {1, 0x04, kShift, caps, 'a'},                               // Caps Lock inverts Shift for letters
        {1, 0x04, 0, caps, 'A'},      {1, 0x1E, 0, caps, '1'},      // but not for digits
        {1, 0x60, 0, none, 128},                                    // keypad 8 with Num Lock off is Up
        {1, 0x60, kShift, num, '8'},                                // and Shift does not matter to the keypad
        {1, 0x06, kCtrl, none, 3},                                  // Ctrl+C
        {2, 0x14, kCtrl, none, 1},                                  // Ctrl on FR's A key (usage of Q)
        {3, 0x14, kAltGr, none, '@'},                               // GR: AltGr+q
        {3, 0x64, kAltGr, none, '|'}, {6, 0x14, kAltGr, none, 'q'}, // UK has no AltGr characters
        {7, 0x08, kAltGr, none, 0},                                 // ES: AltGr+e types nothing
        {3, 0x1C, 0, none, 'z'},                                    // GR swaps Y and Z
        {5, 0x38, kShift, none, '+'},                               // BE
        {1, 0x2B, kShift, none, 159},                               // Shift+Tab
        {1, 0x39, 0, none, 0},                                      // Caps Lock itself
        {1, 0x65, 0, none, 0},                                      // beyond the table
    };
    for (const Case& c : cases) {
        const KeyLayout* layout = LayoutFor(c.layout);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(MapKeyToChar(*layout, c.layout, c.usage, c.modifiers, c.locks), c.code)
            << "layout " << c.layout << " usage " << int(c.usage);
    }
}

// IT and no layout have no table; the keyboard then keeps the one it had, the US one at first.
TEST(UsbKeys, ItAndNoneHaveNoTableOfTheirOwn)
{
    EXPECT_EQ(LayoutFor(0), nullptr);
    EXPECT_EQ(LayoutFor(4), nullptr);
    EXPECT_EQ(LayoutFor(1), &UsLayout());
}

TEST(UsbKeys, TheSimulatedKeyboardFindsTheKeyOfACharacter)
{
    struct Typed {
        int character;
        uint8_t usage, modifiers;
    };
    const Typed cases[] = {
        {'\r', 0x28, 0},     {3, 0x06, kCtrl}, {8, 0x2A, 0},   {9, 0x2B, 0},   {'a', 0x04, 0}, {'A', 0x04, kShift},
        {'@', 0x1F, kShift}, {'/', 0x38, 0},   {'0', 0x27, 0}, {0x7F7F, 0, 0}, {0, 0, 0},
    };
    for (const Typed& c : cases) {
        const TypedKey key = KeyForCharacter(UsLayout(), c.character);
        EXPECT_EQ(key.usage, c.usage) << c.character;
        EXPECT_EQ(key.modifiers, c.modifiers) << c.character;
    }
    // On an FR keyboard the a is where the US q is.
    EXPECT_EQ(KeyForCharacter(*LayoutFor(2), 'a').usage, 0x14);
}

} // namespace
} // namespace fw::usb
