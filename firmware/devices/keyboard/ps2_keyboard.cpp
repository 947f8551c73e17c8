#include "firmware/devices/keyboard/ps2_keyboard.h"

#include <algorithm>
#include <array>

#include "common/keyboard/ps2_keys.h"
#include "firmware/devices/keyboard/i2c_keyboards.h"
#include "firmware/devices/keyboard/ps2_link.h"
#include "firmware/devices/keyboard/ps2_mouse.h"
#include "firmware/devices/pins/pin_edges.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/sim/chip/registers.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/console/console.h"
#include "firmware/system/interrupts/interrupts.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/timers.h"
#include "firmware/usb/usb.h"

namespace fw {
namespace {

using namespace common;

// The layout tables, by layout - 1 and scan code.
constexpr auto MakeTables(bool shifted)
{
    std::array<LayoutTable, kPs2Layouts> tables{};
    for (int layout = 1; layout <= kPs2Layouts; ++layout)
        tables[layout - 1] = MakeLayoutTable(layout, shifted);
    return tables;
}
constexpr auto keyCodes = MakeTables(false);
constexpr auto keySCodes = MakeTables(true);
constexpr auto keyE0Codes = MakeExtendedTable(false);
constexpr auto keyE0Codes_ES = MakeExtendedTable(true);

static_assert(keyCodes[kLayoutUS - 1][0x1C] == 'a' && keySCodes[kLayoutUS - 1][0x16] == '!');
static_assert(keyCodes[kLayoutFR - 1][0x15] == 'a' && keySCodes[kLayoutFR - 1][0x16] == '1');
static_assert(keyCodes[kLayoutGR - 1][0x1A] == 'y' && keyCodes[kLayoutGR - 1][0x35] == 'z');
static_assert(keySCodes[kLayoutUK - 1][0x52] == '@' && keySCodes[kLayoutUK - 1][0x5D] == '~');
static_assert(keyCodes[kLayoutBR - 1][0x4C] == 'c' && keyE0Codes_ES[0x73 - kExtendedTableFirst] == kFirmwarePageUp);

// Bits of the modifier word, the seventh of PS2KeyDown.
enum ModifierBit : int { kAltBit = 1, kCtrlBit = 2, kLeftShiftBit = 8, kAltGrBit = 16, kRightShiftBit = 128 };

constexpr uint32_t kPrefixE0 = 0xE000;
constexpr uint32_t kPrefixF0 = 0xF000;
constexpr uint32_t kPrefixBoth = 0xE0F000;
constexpr uint8_t kSetLedsCommand = 0xED, kSetTypematicCommand = 0xF3;
constexpr uint32_t kCommandGapMs = 50;
constexpr int kExtendedKeyFlag = 0x100;

constinit Ps2Receiver receiver{};

constinit volatile bool KeyE0 = false, KeyUpCode = false;
constinit volatile bool LShift = false, RShift = false, PS2Ctrl = false, PS2Alt = false, AltGrDown = false;
constinit volatile bool setleds = false;
constinit volatile uint16_t PS2ActiveScancodes[kMaxKeysDown] = {};

int Layout()
{
    return std::clamp<int>(Option.KeyboardConfig, kLayoutUS, kLayoutBR);
}

bool Shifted()
{
    return LShift || RShift;
}

void ClearHeldKeys()
{
    std::fill(std::begin(PS2ActiveScancodes), std::end(PS2ActiveScancodes), 0);
    std::fill(std::begin(PS2KeyDown), std::end(PS2KeyDown), 0);
}

void ClearKeyState()
{
    for (volatile bool* flag : {&LShift, &RShift, &PS2Ctrl, &PS2Alt, &AltGrDown, &KeyE0, &KeyUpCode})
        *flag = false;
    ClearHeldKeys();
}

int ModifierWord()
{
    return (PS2Alt ? kAltBit : 0) | (PS2Ctrl ? kCtrlBit : 0) | (LShift ? kLeftShiftBit : 0) |
           (AltGrDown ? kAltGrBit : 0) | (RShift ? kRightShiftBit : 0);
}

void ReleaseHeldKey(int scan)
{
    for (int i = 0; i < kMaxKeysDown; ++i) {
        if (PS2ActiveScancodes[i] != scan)
            continue;
        for (int j = i; j + 1 < kMaxKeysDown; ++j) {
            PS2ActiveScancodes[j] = PS2ActiveScancodes[j + 1];
            PS2KeyDown[j] = PS2KeyDown[j + 1];
        }
        PS2ActiveScancodes[kMaxKeysDown - 1] = 0;
        PS2KeyDown[kMaxKeysDown - 1] = 0;
        return;
    }
}

// A seventh key held at once still types, but is not recorded.
void RecordHeldKey(int scan, int key)
{
    for (int i = 0; i < kMaxKeysDown; ++i) {
        if (PS2ActiveScancodes[i] == scan) {
            PS2KeyDown[i] = key;
            return;
        }
    }
    for (int i = 0; i < kMaxKeysDown; ++i) {
        if (PS2ActiveScancodes[i] == 0) {
            PS2ActiveScancodes[i] = static_cast<uint16_t>(scan);
            PS2KeyDown[i] = key;
            return;
        }
    }
}

// Shift, Ctrl and both move the cursor, editing and function keys into codes of their own.
int WithModifiers(int key)
{
    if (key < 0x80)
        return key;
    const bool paging =
        key == kFirmwarePageUp || key == kFirmwarePageDown || key == kFirmwareHome || key == kFirmwareEnd;
    if (Shifted())
        key += 0x20;
    if (PS2Ctrl && !paging)
        key += 0x40;
    return key;
}

int WithCtrl(int character)
{
    return PS2Ctrl ? character & 0x1F : character;
}

// Ctrl turns the four arrows into the paging keys.
int CtrlArrow(int key)
{
    if (!PS2Ctrl)
        return key;
    switch (key) {
    case kFirmwareUp: return kFirmwarePageUp;
    case kFirmwareDown: return kFirmwarePageDown;
    case kFirmwareLeft: return kFirmwareHome;
    case kFirmwareRight: return kFirmwareEnd;
    default: return key;
    }
}

bool ReleasesModifier(uint8_t byte)
{
    switch (byte) {
    case kScanLeftShift: LShift = false; return true;
    case kScanRightShift: RShift = false; return true;
    case kScanControl: PS2Ctrl = false; return true;
    case kScanAlt:
        if (KeyE0 && Option.KeyboardConfig != kLayoutUS)
            AltGrDown = false;
        else
            PS2Alt = false;
        return true;
    default: return false;
    }
}

bool PressesModifier(uint8_t byte)
{
    switch (byte) {
    case kScanLeftShift: LShift = true; return true;
    case kScanRightShift: RShift = true; return true;
    case kScanControl: PS2Ctrl = true; return true;
    case kScanAlt:
        if (KeyE0 && Option.KeyboardConfig != kLayoutUS)
            AltGrDown = true;
        else
            PS2Alt = true;
        return true;
    case kScanCapsLock:
        CapsLock = !CapsLock;
        setleds = true;
        return true;
    case kScanNumLock:
        NumLock = !NumLock;
        setleds = true;
        return true;
    default: return false;
    }
}

// What a key typed with AltGr gives; all but the UK layout let go of AltGr after one key.
int AltGrKey(uint8_t byte)
{
    const int layout = Layout();
    if (layout == kLayoutUK)
        return 0;
    AltGrDown = false;
    return WithCtrl(AltGrCharacter(layout, byte));
}

int LayoutKey(uint8_t byte)
{
    const int layout = Layout() - 1;
    int key = (Shifted() ? keySCodes : keyCodes)[layout][byte & 0x7F];
    if (key == 0)
        return 0;
    if (key >= 0x80)
        return WithModifiers(key);
    if (CapsLock && key >= 'a' && key <= 'z')
        key -= 'a' - 'A';
    return WithCtrl(key);
}

// The console key of a pressed key, or 0.
int KeyOf(uint8_t byte)
{
    if (KeyE0 && byte == 0x4A)
        return PS2Ctrl ? 0x0F : '/';
    if (KeyE0 && byte == kScanEnter)
        return kFirmwareEnter;
    if (KeyE0 && byte == 0x7C) {
        LShift = false;
        return WithModifiers(kFirmwarePrintScreen);
    }
    if (byte == kScanF7)
        return WithModifiers(kFirmwareF1 + 6);
    if (byte >= kExtendedTableFirst && byte < 0x80 && (KeyE0 || !NumLock) && !AltGrDown) {
        const auto& table = Option.KeyboardConfig == kLayoutES ? keyE0Codes_ES : keyE0Codes;
        const int key = table[byte - kExtendedTableFirst];
        return key ? WithModifiers(CtrlArrow(key)) : 0;
    }
    if (AltGrDown && byte >= 0x15 && byte <= 0x61)
        return AltGrKey(byte);
    return LayoutKey(byte);
}

void Store(int scan, int key)
{
    RecordHeldKey(scan, key);
    DeliverConsoleByte(static_cast<uint8_t>(key));
}

void KBDIntEnable(bool on)
{
    for (const int pin : {Option.KEYBOARD_CLOCK, Option.KEYBOARD_DATA}) {
        PinSetBit(pin, PinOp::MakeInput);
        PinSetBit(pin, PinOp::PullUp);
    }
    if (on)
        EnablePinEdges(EdgeUser::Keyboard, Option.KEYBOARD_CLOCK, GPIO_IRQ_EDGE_FALL);
    else
        DisablePinEdges(EdgeUser::Keyboard);
}

bool sendCommand(uint8_t byte)
{
    return SendPs2Byte(byte, Option.KEYBOARD_CLOCK, Option.KEYBOARD_DATA, true);
}

void OnEdge(const GpioEdge& edge)
{
    if (Option.KEYBOARD_CLOCK && edge.gpio == GpioOf(Option.KEYBOARD_CLOCK) && (edge.events & GPIO_IRQ_EDGE_FALL))
        CNInterrupt(edge.levels);
}

const EdgeListener kListener{EdgeUser::Keyboard, OnEdge};

} // namespace

void CNInterrupt(uint64_t levels)
{
    if (levels & GpioBit(GpioOf(Option.KEYBOARD_CLOCK)))
        return;
    const bool data = levels & GpioBit(GpioOf(Option.KEYBOARD_DATA));
    if (receiver.PS2State == Ps2Receiver::kError)
        ClearKeyState();
    switch (ClockInBit(receiver, data, Timer3)) {
    case FrameEvent::Byte: processcode(receiver.Code); break;
    case FrameEvent::ParityError: // the next edge forgets every key
    case FrameEvent::None: break;
    }
}

void processcode(uint8_t byte)
{
    // The keyboard's acknowledgement of the firmware's commands is no key.
    if (byte == kPs2Acknowledge)
        return;
    if (byte != 0x00 && byte != kPs2Extended && byte != kPs2Release) {
        PS2code = byte + (KeyE0 && KeyUpCode ? kPrefixBoth : KeyE0 ? kPrefixE0 : KeyUpCode ? kPrefixF0 : 0);
        PS2int = true;
        if (OnPS2GOSUB)
            IntSignal();
    }
    switch (byte) {
    case kPs2SelfTestPassed: CapsLock = false; NumLock = true; return;
    case kPs2Release: KeyUpCode = true; return;
    case kPs2Extended: KeyE0 = true; return;
    default: break;
    }
    const int scan = byte | (KeyE0 ? kExtendedKeyFlag : 0);
    if (KeyUpCode) {
        if (!ReleasesModifier(byte))
            ReleaseHeldKey(scan);
    } else if (!PressesModifier(byte)) {
        if (const int key = KeyOf(byte))
            Store(scan, key);
    }
    PS2KeyDown[kMaxKeysDown] = ModifierWord();
    KeyE0 = false;
    KeyUpCode = false;
}

void setLEDs(bool caps, bool num, bool scroll)
{
    setleds = false;
    KBDIntEnable(false);
    receiver.PS2State = Ps2Receiver::kIdle;
    sendCommand(kSetLedsCommand);
    sleep_ms(kCommandGapMs);
    sendCommand(static_cast<uint8_t>(scroll | num << 1 | caps << 2));
    sleep_ms(kCommandGapMs);
    sendCommand(kSetTypematicCommand);
    sleep_ms(kCommandGapMs);
    sendCommand(Option.repeat);
    KBDIntEnable(true);
}

void initKeyboard()
{
    if (static_cast<int8_t>(Option.KeyboardConfig) <= 0)
        return;
    KBDIntEnable(false);
    KBDIntEnable(true);
    receiver.PS2State = Ps2Receiver::kIdle;
    CapsLock = Option.capslock;
    NumLock = Option.numlock;
    sleep_ms(100);
    setLEDs(CapsLock, NumLock, false);
    clearrepeat();
}

void CheckKeyboard()
{
    if (setleds && static_cast<int8_t>(Option.KeyboardConfig) > 0)
        setLEDs(CapsLock, NumLock, false);
}

void clearrepeat()
{
    ClearHeldKeys();
    ClearSlatewiseKeys();
    if constexpr (kEdition.has_usb_host)
        ClearUsbKeyRepeat();
}

Ps2Gpios Ps2ChannelGpios(int channel)
{
    const auto gpio_of = [](int pin) {
        if (pin <= 0)
            return -1;
        const unsigned gpio = GpioOf(pin);
        return gpio < kMaxGpios ? static_cast<int>(gpio) : -1;
    };
    if (channel == 0 && static_cast<int8_t>(Option.KeyboardConfig) > 0)
        return {gpio_of(Option.KEYBOARD_CLOCK), gpio_of(Option.KEYBOARD_DATA)};
    if (channel == 1)
        return {gpio_of(MOUSE_CLOCK), gpio_of(MOUSE_DATA)};
    return {};
}

int Ps2KeyboardLayout()
{
    return std::clamp<int>(Option.KeyboardConfig, common::kLayoutUS, common::kLayoutBR);
}

} // namespace fw
