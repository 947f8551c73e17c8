// Boot reports of a USB keyboard to the console's keys, with the lock keys and their lights, the held keys that
// KEYDOWN( reads, and auto-repeat. The simulated keyboard and the on-screen keyboard type through the same entry.
#include <algorithm>
#include <atomic>

#include "firmware/sim/sdk/time.h"
#include "firmware/system/console/console.h"
#include "firmware/system/console/keys.h"
#include "firmware/system/interrupts/interrupts.h"
#include "firmware/system/options/option_store.h"
#include "firmware/usb/hid_slots.h"
#include "firmware/usb/usb.h"
#include "firmware/usb/usb_input.h"

namespace fw {

// Turns keyboard reports into console bytes. A newly pressed key is mapped through the layout, the
// modifiers and the locks, then passes the debounce in USR_KEYBRD_ProcessData, which auto-repeat
// and the consumer keys go through as well. Each accepted report also refreshes PS2KeyDown, from
// which UsbKeyDown answers and RepeatHeldKey takes the key to repeat. The tick advances keytimer,
// while presses, releases and repeats set it back to 0.
constinit uint8_t USBcode = 0;

namespace {

using usb::KeyLayout;

// Null until a keyboard mounts; the host's thread reads it too.
constinit std::atomic<const KeyLayout*> keylayout = nullptr;

constinit bool scroll_lock = false;
// The usages of the last accepted report, in reverse report order and filled up with zeros.
constinit uint8_t prev_keys[6]{};
constinit bool lasterror = false;
constinit volatile int keytimer = 0;
// The wait before the next repeat: RepeatStart after a press, RepeatRate once the key has begun to
// repeat.
constinit int repeattime = 0;

// No key has the code -1, so the first key is never taken for a bounce.
constinit int last_code = -1;
constinit uint64_t last_code_us = 0;
constexpr uint64_t kDebounceUs = 25'000;

// Codes that auto-repeat would make dangerous or pointless.
constexpr int kNeverRepeated[] = {12, 16, 20, 25, 136, 137, 148, 149};

constexpr uint8_t kBackslash = '\\';
constexpr uint8_t kCtrlBackslash = 28;

bool Ctrl(uint8_t modifiers)
{
    return modifiers & (usb::kLeftCtrl | usb::kRightCtrl);
}

int MapKey(uint8_t usage, uint8_t modifiers)
{
    const int code =
        usb::MapKeyToChar(CurrentKeyLayout(), Option.USBKeyboard, usage, modifiers, {.caps = CapsLock, .num = NumLock});
    // Tested on the mapped character, not on the usage, so it holds wherever a layout puts the
    // backslash.
    return code == kBackslash && Ctrl(modifiers) ? kCtrlBackslash : code;
}

// Boot order (Ctrl, Shift, Alt, GUI) to KEYDOWN(7)'s order (Alt, Ctrl, GUI, Shift), for each hand.
int ReorderModifiers(uint8_t m)
{
    int out = 0;
    for (int hand = 0; hand < 2; ++hand) {
        const int bits = m >> (4 * hand) & 15;
        // Left Shift alone, 0x02, becomes 8; right Ctrl alone, 0x10, is bit 0 of the second hand
        // and becomes 2 << 4 = 32.
        const int ordered = (bits >> 2 & 1) | (bits & 1) << 1 | (bits >> 3 & 1) << 2 | (bits >> 1 & 1) << 3;
        out |= ordered << (4 * hand);
    }
    return out;
}

void ToggleLock(uint8_t usage, int slot)
{
    if (usage == usb::kUsageCapsLock)
        CapsLock = !CapsLock;
    else if (usage == usb::kUsageNumLock)
        NumLock = !NumLock;
    else
        scroll_lock = !scroll_lock;
    // A key that comes from outside a HID slot still switches the lock but has no lights to set.
    // The bits of lock_lights above the low three are kept.
    if (slot >= 0 && slot < kHidSlots) {
        HID[slot].lock_lights = uint8_t((HID[slot].lock_lights & ~7) | kbd_lock_leds());
        SendLockLights(slot);
    }
}

bool IsLockKey(uint8_t usage)
{
    return usage == usb::kUsageCapsLock || usage == usb::kUsageNumLock || usage == usb::kUsageScrollLock;
}

} // namespace

const KeyLayout& CurrentKeyLayout()
{
    const KeyLayout* layout = keylayout.load(std::memory_order_acquire);
    return layout ? *layout : usb::UsLayout();
}

void SelectKeyLayout(int option)
{
    if (const KeyLayout* layout = usb::LayoutFor(option))
        keylayout.store(layout, std::memory_order_release);
    else if (!keylayout.load(std::memory_order_relaxed))
        keylayout.store(&usb::UsLayout(), std::memory_order_release); // IT and none have no table of their own
}

uint8_t StartKeyboardLocks()
{
    CapsLock = Option.capslock;
    NumLock = Option.numlock;
    return kbd_lock_leds();
}

uint8_t kbd_lock_leds()
{
    return uint8_t((NumLock ? 1 : 0) | (CapsLock ? 2 : 0) | (scroll_lock ? 4 : 0));
}

int APP_MapKeyToUsage(uint8_t usage, uint8_t modifiers)
{
    return MapKey(usage, modifiers);
}

void process_kbd_report(const uint8_t* report, int slot)
{
    const uint8_t modifiers = report[0];
    int count = 0;
    for (int i = 2; i < 8; ++i) {
        if (report[i] == 0)
            continue;
        // The whole report is dropped before prev_keys or PS2KeyDown change, so keys held through
        // a roll-over are not typed again when the next good report lists them.
        if (report[i] <= 3) { // roll-over and error codes
            lasterror = true;
            return;
        }
        ++count;
    }
    lasterror = false;
    // Gaps are closed and the order reversed: usages 4, 0, 5 in the report give a count of 2 and
    // keys 5, 4, 0, 0, 0, 0. The last key listed thus lands in keys[0], the one that repeats.
    uint8_t keys[6]{};
    for (int i = 0, j = 0; i < 6 && j < count; ++i) {
        if (report[2 + i])
            keys[count - 1 - j++] = report[2 + i];
    }
    // Counting down restores the report's order for typing. A lock key toggles here first, so a
    // new key after it in the same report is mapped with the new state.
    for (int i = count - 1; i >= 0; --i) {
        const uint8_t usage = keys[i];
        if (std::find(prev_keys, prev_keys + 6, usage) != prev_keys + 6)
            continue;
        keytimer = 0;
        if (IsLockKey(usage)) {
            ToggleLock(usage, slot);
        } else if (const int code = MapKey(usage, modifiers)) {
            USR_KEYBRD_ProcessData(code);
            repeattime = Option.RepeatStart;
        }
    }
    // Letting go of the key in front while another is held moves that other one to keys[0]; the
    // timer restarts so that it does not repeat at once. With no key left, PS2code and USBcode
    // keep the last usage.
    if (keys[0] != prev_keys[0]) {
        keytimer = 0;
        if (keys[0])
            PS2code = USBcode = keys[0];
    }
    if (count == 0)
        keytimer = 0;
    std::copy(keys, keys + 6, prev_keys);
    // Held keys are mapped afresh with the present modifiers and locks, so pressing Shift during a
    // repeat changes the character that repeats.
    for (int i = 0; i < 6; ++i)
        PS2KeyDown[i] = keys[i] ? MapKey(keys[i], modifiers) : 0;
    PS2KeyDown[6] = ReorderModifiers(modifiers);
}

void USR_KEYBRD_ProcessData(int code)
{
    const uint64_t now = time_us_64();
    // A dropped code does not renew last_code_us, so the 25 ms run from the last accepted one. A
    // code of 0 is remembered but not delivered, and the same key may follow it at once.
    if (code == last_code && now - last_code_us < kDebounceUs)
        return;
    last_code = code;
    last_code_us = now;
    if (code == 0)
        return;
    if (code == kKeyLineFeed)
        code = kKeyEnter;
    DeliverConsoleByte(uint8_t(code));
}

// prev_keys stays as it is, so a key still held is not typed as a new press by the next report,
// though that report does put it back in PS2KeyDown.
void ClearUsbKeyRepeat()
{
    keytimer = 0;
    repeattime = Option.RepeatStart;
    for (volatile int& key : PS2KeyDown)
        key = 0;
}

void RepeatHeldKey()
{
    const int key = PS2KeyDown[0];
    // The comparison is strict: with a RepeatStart of 600 the first repeat comes at a count of
    // 601. A key that must not repeat restarts the timer all the same.
    if (!key || keytimer <= repeattime)
        return;
    if (std::find(std::begin(kNeverRepeated), std::end(kNeverRepeated), key) == std::end(kNeverRepeated))
        USR_KEYBRD_ProcessData(key);
    keytimer = 0;
    repeattime = Option.RepeatRate;
}

void CountKeyTimer()
{
    keytimer = keytimer + 1;
}

int process_consumer_report(const uint8_t* report, int length)
{
    if (length < 2)
        return 0;
    // The usage is 16 bits, low byte first: CD 00 is 0xCD and types code 141. A release sends 0
    // and types nothing.
    const int usage = report[0] | report[1] << 8;
    struct Row {
        int usage, code;
    };
    static constexpr Row kRows[] = {{0xB0, 141}, {0xB1, 141}, {0xCD, 141}, {0xB3, 144}, {0xB5, 144}, {0xB4, 143},
                                    {0xB6, 143}, {0xB7, 142}, {0xE2, 140}, {0xE9, 138}, {0xEA, 139}};
    if (usage == 0)
        return 0;
    for (const Row& row : kRows) {
        if (row.usage == usage) {
            USR_KEYBRD_ProcessData(row.code);
            return 1;
        }
    }
    return 0;
}

int UsbKeyDown(int which)
{
    if (which == 0)
        return int(std::count_if(PS2KeyDown, PS2KeyDown + kMaxKeysDown, [](int key) { return key != 0; }));
    // The order differs from kbd_lock_leds: here Caps is bit 0 and Num bit 1.
    if (which == 8)
        return (CapsLock ? 1 : 0) | (NumLock ? 2 : 0) | (scroll_lock ? 4 : 0);
    // 1 to 6 are the held keys and 7 the reordered modifiers, so which must lie between 0 and 8.
    return PS2KeyDown[which - 1];
}

} // namespace fw
