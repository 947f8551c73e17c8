#include "firmware/devices/keyboard/i2c_keyboards.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "firmware/devices/buses/i2c_bus.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/i2c.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/board_presets.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/options/option_store.h"

namespace fw {
namespace {

constexpr uint8_t kAddress = 0x1F;
constexpr uint8_t kWriteBit = 0x80;

// Registers of the Slatewise controller.
enum Register : uint8_t {
    kVersion = 0x01,
    kLcdBacklight = 0x05,
    kKeyEvent = 0x09,
    kKeyboardBacklight = 0x0A,
    kBattery = 0x0B,
};

// The state byte of a key event.
enum KeyState : uint8_t { kPressed = 1, kHeld = 2, kReleased = 3 };

constexpr int kSlatewiseBlock = 1;
constexpr unsigned kSlatewiseSda = 6, kSlatewiseScl = 7;
constexpr int kMostEventsPerPoll = 4;
constexpr uint64_t kHeldKeyExpiryUs = 450'000;
constexpr uint64_t kBatteryRefreshUs = 2'000'000;

// Codes of the plain keyboard: Ctrl pressed and released, and the keys that it numbers its own way.
constexpr uint16_t kCtrlPressed = 0x1202, kCtrlReleased = 0x1203;

// Slatewise codes.
enum SlatewiseKey : int {
    kSwAlt = 161,
    kSwLeftShift = 162,
    kSwRightShift = 163,
    kSwCtrl = 165,
    kSwCapsLock = 193,
    kSwBreak = 208,
};

// The Slatewise keys held: their raw codes (0 free) beside their translated codes in PS2KeyDown, and the time of
// each one's last event.
constinit std::array<uint8_t, kMaxKeysDown> SWActiveRaw{};
constinit std::array<uint64_t, kMaxKeysDown> SWActiveSeen{};
constinit uint64_t SWModsSeen = 0;

enum KeyboardKind { kPlain, kSlatewise };
constinit std::array<bool, 2> ctrlheld{};
constinit bool noI2C = false;
constinit uint16_t battery_cache = 0;
constinit uint64_t rqtime = 0;

// Key delivery, shared by both keyboards: Ctrl makes control codes of the letters and of "\".
void DeliverKey(int code, bool ctrl)
{
    if (ctrl && code >= 'a' && code <= 'z')
        code -= 96;
    else if (ctrl && code == '\\')
        code = 28;
    DeliverConsoleByte(static_cast<uint8_t>(code));
}

// --- The plain keyboard

int TranslatePlain(int code)
{
    switch (code) {
    case 6: return kKeyEscape;
    case 17: return kKeyF1;
    case 5: return kKeyF2;
    case 7: return kKeyF4;
    default: return code;
    }
}

void DecodePlain(uint16_t word)
{
    if (word == kCtrlReleased) {
        ctrlheld[kPlain] = false;
    } else if (word == kCtrlPressed) {
        ctrlheld[kPlain] = true;
    } else if ((word & 0xFF) == kPressed) {
        DeliverKey(TranslatePlain(word >> 8), ctrlheld[kPlain]);
    }
}

void PlainFailed(bool quiet)
{
    if (quiet) {
        noI2C = true;
        return;
    }
    if (CurrentLinePtr)
        error("I2C Keyboard not responding");
    if (Option.KeyboardConfig == kKeyboardI2C)
        KXPrintString("I2C Keyboard not responding\r\n");
}

// --- The Slatewise controller, on its own controller

uint64_t Deadline()
{
    return time_us_64() + (Option.SYSTEM_I2C_SLOW ? 25'000 : 5'000);
}

bool WriteBytes(std::initializer_list<uint8_t> bytes)
{
    const std::array<uint8_t, 2> buffer{bytes.begin()[0], bytes.size() > 1 ? bytes.begin()[1] : uint8_t{0}};
    return i2c_write_blocking_until(kSlatewiseBlock, kAddress, buffer.data(), bytes.size(), false, Deadline()) ==
           static_cast<int>(bytes.size());
}

bool ReadWord(uint16_t& word)
{
    std::array<uint8_t, 2> reply{};
    if (i2c_read_blocking_until(kSlatewiseBlock, kAddress, reply.data(), reply.size(), false, Deadline()) != 2)
        return false;
    word = static_cast<uint16_t>(reply[0] | reply[1] << 8);
    return true;
}

// Writes the register number, pauses and reads the 2-byte reply.
bool ReadRegister(uint8_t reg, uint32_t pause_ms, uint16_t& word)
{
    if (!WriteBytes({reg}))
        return false;
    sleep_ms(pause_ms);
    return ReadWord(word);
}

int TranslateSlatewise(int code)
{
    if (code < 129)
        return code == '\n' ? kKeyEnter : code;
    if (code <= 137)
        return code + 16;
    switch (code) {
    case 144: return kKeyF10;
    case 145: return 102;
    case kSwAlt: return 139;
    case 177: return kKeyEscape;
    case 180: return kKeyLeft;
    case 181: return kKeyUp;
    case 182: return kKeyDown;
    case 183: return kKeyRight;
    case kSwBreak: return BreakKey;
    case 209: return kKeyInsert;
    case 210: return kKeyHome;
    case 212: return kKeyDelete;
    case 213: return kKeyEnd;
    case 214: return kKeyPageUp;
    case 215: return kKeyPageDown;
    default: return code;
    }
}

int ModifierBit(int code)
{
    switch (code) {
    case kSwAlt: return 1;
    case kSwLeftShift: return 8;
    case kSwRightShift: return 128;
    case kSwCtrl: return 2;
    default: return 0;
    }
}

void UpdateModifiers(int code, uint8_t state)
{
    const int bit = ModifierBit(code);
    if (bit == 0)
        return;
    PS2KeyDown[kMaxKeysDown] = state == kReleased ? PS2KeyDown[kMaxKeysDown] & ~bit : PS2KeyDown[kMaxKeysDown] | bit;
    SWModsSeen = time_us_64();
}

void RemoveHeld(int slot)
{
    for (int i = slot; i + 1 < kMaxKeysDown; ++i) {
        SWActiveRaw[i] = SWActiveRaw[i + 1];
        SWActiveSeen[i] = SWActiveSeen[i + 1];
        PS2KeyDown[i] = PS2KeyDown[i + 1];
    }
    SWActiveRaw[kMaxKeysDown - 1] = 0;
    SWActiveSeen[kMaxKeysDown - 1] = 0;
    PS2KeyDown[kMaxKeysDown - 1] = 0;
}

void ReleaseHeld(int raw)
{
    const auto found = std::ranges::find(SWActiveRaw, raw);
    if (found != SWActiveRaw.end())
        RemoveHeld(static_cast<int>(found - SWActiveRaw.begin()));
}

// A seventh key held at once still types, but is not recorded.
void RecordHeld(int raw, int code)
{
    auto slot = std::ranges::find(SWActiveRaw, raw);
    if (slot == SWActiveRaw.end())
        slot = std::ranges::find(SWActiveRaw, 0);
    if (slot == SWActiveRaw.end())
        return;
    const auto i = static_cast<size_t>(slot - SWActiveRaw.begin());
    SWActiveRaw[i] = static_cast<uint8_t>(raw);
    SWActiveSeen[i] = time_us_64();
    PS2KeyDown[i] = code;
}

void TakeSlatewiseEvent(uint16_t word)
{
    const uint8_t state = word & 0xFF;
    const int raw = word >> 8;
    if (raw == kSwCtrl || raw == kSwCapsLock || raw == kSwLeftShift || raw == kSwRightShift) {
        if (raw == kSwCtrl)
            ctrlheld[kSlatewise] = state != kReleased;
        if (raw == kSwCapsLock && state == kPressed)
            CapsLock = !CapsLock;
        UpdateModifiers(raw, state);
        return;
    }
    if (state == kReleased) {
        ReleaseHeld(raw);
        UpdateModifiers(raw, state);
        return;
    }
    if (state != kPressed && state != kHeld)
        return;
    int code = TranslateSlatewise(raw);
    if (ctrlheld[kSlatewise] && code >= 'a' && code <= 'z')
        code -= 96;
    else if (ctrlheld[kSlatewise] && code == '\\')
        code = 28;
    RecordHeld(raw, code);
    UpdateModifiers(raw, state);
    if (state == kPressed)
        DeliverConsoleByte(static_cast<uint8_t>(code));
}

// A key whose events have stopped has been let go without the controller saying so.
void ExpireHeldKeys()
{
    const uint64_t now = time_us_64();
    for (int i = kMaxKeysDown - 1; i >= 0; --i) {
        if (SWActiveRaw[i] && now - SWActiveSeen[i] > kHeldKeyExpiryUs)
            RemoveHeld(i);
    }
    if (now - SWModsSeen > kHeldKeyExpiryUs)
        PS2KeyDown[kMaxKeysDown] = 0;
}

void CheckBacklight(uint8_t reg, uint8_t OptionRecord::*field)
{
    uint16_t word = 0;
    if (!ReadRegister(reg, 1, word))
        return;
    if ((word & 0xFF) == reg && (word >> 8) != Option.*field)
        StoreOption(Option.*field, static_cast<uint8_t>(word >> 8));
}

int SetBacklight(uint8_t reg, int level)
{
    if (!WriteBytes({static_cast<uint8_t>(reg | kWriteBit), static_cast<uint8_t>(level)}))
        return -1;
    sleep_ms(2);
    uint16_t word = 0;
    return ReadWord(word) && word != 0 ? word : -1;
}

} // namespace

void CheckI2CKeyboard(bool quiet, bool phase)
{
    static constexpr uint8_t kRegister[] = {kKeyEvent};
    std::array<uint8_t, 2> reply{};
    bool ok;
    bool decode = true;
    if (!I2C1locked) {
        // The first controller: ask on one call, read on the next.
        decode = phase;
        ok = phase ? GeneralReceive(kAddress, 2, reply.data(), false) == kI2cOk
                   : GeneralSend(kAddress, 1, kRegister, false) == kI2cOk;
    } else {
        ok = GeneralSend(kAddress, 1, kRegister, false) == kI2cOk &&
             GeneralReceive(kAddress, 2, reply.data(), false) == kI2cOk;
    }
    if (!ok)
        return PlainFailed(quiet);
    if (decode)
        DecodePlain(static_cast<uint16_t>(reply[0] | reply[1] << 8));
    sleep_ms(1);
}

void CheckSlatewiseKeyboard(bool /*quiet*/, bool /*phase*/)
{
    for (int event = 0; event < kMostEventsPerPoll; ++event) {
        uint16_t word = 0;
        if (!ReadRegister(kKeyEvent, 2, word) || word == 0)
            break;
        TakeSlatewiseEvent(word);
    }
    ExpireHeldKeys();
}

bool I2CKeyboardNotFound()
{
    return noI2C && Option.KeyboardConfig == kKeyboardI2C;
}

void CheckKbdBacklight()
{
    CheckBacklight(kKeyboardBacklight, &OptionRecord::BACKLIGHT_KBD);
}

void CheckLcdBacklight()
{
    CheckBacklight(kLcdBacklight, &OptionRecord::BACKLIGHT_LCD);
}

int set_kbd_backlight(int level)
{
    return SetBacklight(kKeyboardBacklight, level);
}

int set_lcd_backlight(int level)
{
    return SetBacklight(kLcdBacklight, level);
}

int read_battery()
{
    const uint64_t now = time_us_64();
    if (now > rqtime) {
        rqtime = now + kBatteryRefreshUs;
        if (!WriteBytes({kBattery}))
            return -1;
        sleep_ms(2);
        battery_cache = 0;
        if (!ReadWord(battery_cache))
            return -1;
    }
    return battery_cache ? battery_cache : -1;
}

int read_biosversion()
{
    uint16_t word = 0;
    return ReadRegister(kVersion, 2, word) && word != 0 ? word : -1;
}

void TestSlatewise()
{
    if (*Option.platform)
        return;
    for (const unsigned gpio : {kSlatewiseSda, kSlatewiseScl}) {
        gpio_set_function(gpio, GpioFunction::I2c);
        gpio_pull_up(gpio);
    }
    i2c_init(kSlatewiseBlock, 100'000);
    sleep_ms(10);
    const int battery = read_battery();
    i2c_deinit(kSlatewiseBlock);
    for (const unsigned gpio : {kSlatewiseSda, kSlatewiseScl})
        gpio_deinit(gpio);
    if (battery > 0)
        configure(AsText("SLATEWISE"), true);
}

void ClearSlatewiseKeys()
{
    SWActiveRaw = {};
    SWActiveSeen = {};
}

} // namespace fw
