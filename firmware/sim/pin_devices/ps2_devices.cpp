// The PS/2 keyboard and mouse outside the chip. The host queues keys and movements; they leave as scan code set 2
// bytes, clocked into the firmware's falling-edge interrupt one 11-bit frame at a time. The firmware's own commands
// are clocked in on the edges that the device makes, and answered as a keyboard or a wheel mouse would.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <initializer_list>
#include <span>
#include <utility>

#include "common/keyboard/ps2_keys.h"
#include "firmware/editions/edition.h"
#include "firmware/sim/chip/pin_levels.h"
#include "firmware/sim/chip/registers.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/ring.h"
#include "firmware/sim/runtime/tick.h"
#include "firmware/sim/sdk/gpio.h"

namespace fw {
namespace {

constexpr int kKeyboard = 0, kMouse = 1;
constexpr int kNoGpio = -1;
constexpr uint64_t kPauseUs = 20'000;
constexpr uint64_t kHalfBitUs = 40;
constexpr uint64_t kAfterCommandUs = 1000;
constexpr int kMostBytesPerTick = 16;
constexpr int kFrameHalfBits = 20; // 8 data bits, parity and stop, each a low and a high half
constexpr int16_t kPause = 256;
constexpr uint8_t kWheelMouseId = 3;

// Commands of the host to the device.
enum Command : uint8_t {
    kSetLeds = 0xED,
    kSetTypematic = 0xF3, // the keyboard's; the mouse's set-sample-rate has the same number
    kSetResolution = 0xE8,
    kSetScanSet = 0xF0,
    kIdentify = 0xF2,
    kEnableReporting = 0xF4,
    kDisableReporting = 0xF5,
    kSetDefaults = 0xF6,
    kReset = 0xFF,
};
constexpr uint8_t kKeyboardId[] = {0xAB, 0x83};

enum class HostTransfer : uint8_t { Idle, RequestSeen, ClockingIn, Acknowledging };

struct Channel {
    int clock = kNoGpio, data = kNoGpio;
    bool active = false;
    // Written by the host, read by the tick.
    Ring<int16_t, 512> queue;
    // The device's answers to the firmware, which the firmware's threads write: a ring of their own, sent first.
    Ring<uint8_t, 16> replies;

    HostTransfer state = HostTransfer::Idle;
    int half_bit = 0;
    uint16_t received = 0;
    uint64_t next_step_us = 0;
    uint64_t next_byte_us = 0;
    uint8_t pending_command = 0;

    bool reporting = false;
    uint8_t mouse_id = 0;
    std::array<uint8_t, 3> rates{};
};

constinit std::array<Channel, 2> s_ps2{};
constinit std::atomic<bool> qln_ps2_busy = false;

struct Pins {
    int clock = kNoGpio, data = kNoGpio;
};

// The pins the firmware has configured for a channel; none in the editions whose keyboards come over USB.
Pins qln_ps2_pins(int ch)
{
    if constexpr (kEdition.has_usb_host)
        return {};
    const Ps2Gpios gpios = Ps2ChannelGpios(ch);
    const Pins pins = {gpios.clock, gpios.data};
    return pins.clock == kNoGpio || pins.data == kNoGpio ? Pins{} : pins;
}

bool Level(int gpio)
{
    return GpioInputs() & GpioBit(gpio);
}

// The firmware holds the line low by driving it.
bool HeldLowByFirmware(int gpio)
{
    return (GpioDirections() & GpioBit(gpio)) && !(GpioOutputs() & GpioBit(gpio));
}

void Drive(int gpio, bool level)
{
    DriveFromOutside(gpio, level);
    qln_gpio_update_in();
}

void Reset(Channel& c)
{
    c.queue.Discard();
    c.replies.Discard();
    c.state = HostTransfer::Idle;
    c.half_bit = 0;
    c.received = 0;
    c.next_byte_us = 0;
    c.pending_command = 0;
    c.reporting = false;
    c.mouse_id = 0;
    c.rates = {};
}

// Takes up the pins the firmware configured, or lets go of the ones it no longer uses.
void Attach(int ch)
{
    Channel& c = s_ps2[ch];
    const Pins pins = qln_ps2_pins(ch);
    if (pins.clock == kNoGpio) {
        if (c.active) {
            ReleaseOutsideDrive(c.clock);
            ReleaseOutsideDrive(c.data);
            qln_gpio_update_in();
            c.active = false;
            Reset(c);
        }
        return;
    }
    if (c.active && pins.clock == c.clock && pins.data == c.data)
        return;
    // Pins given up for others stay pulled high, as an idle device holds them.
    c.clock = pins.clock;
    c.data = pins.data;
    Drive(c.clock, true);
    Drive(c.data, true);
    Reset(c);
    c.active = true;
}

void UpdateBusy()
{
    qln_ps2_busy = s_ps2[kKeyboard].state != HostTransfer::Idle || s_ps2[kMouse].state != HostTransfer::Idle;
}

void Reply(Channel& c, uint8_t byte)
{
    c.replies.Put(byte);
}

void Answer(int ch, uint8_t byte)
{
    Channel& c = s_ps2[ch];
    Reply(c, common::kPs2Acknowledge);
    if (const uint8_t command = std::exchange(c.pending_command, 0)) {
        if (ch == kMouse && command == kSetTypematic) {
            c.rates = {c.rates[1], c.rates[2], byte};
            if (c.rates == std::array<uint8_t, 3>{200, 100, 80})
                c.mouse_id = kWheelMouseId;
        }
        return;
    }
    switch (byte) {
    case kSetResolution:
    case kSetLeds:
    case kSetScanSet:
    case kSetTypematic: c.pending_command = byte; break;
    case kIdentify:
        if (ch == kKeyboard) {
            for (const uint8_t id : kKeyboardId)
                Reply(c, id);
        } else {
            Reply(c, c.mouse_id);
        }
        break;
    case kEnableReporting: c.reporting = true; break;
    case kDisableReporting:
    case kSetDefaults: c.reporting = false; break;
    case kReset:
        Reply(c, common::kPs2SelfTestPassed);
        if (ch == kMouse) {
            Reply(c, 0x00);
            c.mouse_id = 0;
            c.rates = {};
        }
        break;
    default: break;
    }
}

// One step of a byte that the firmware sends, as far as the time allows.
void ps2_step(int ch, uint64_t now)
{
    Channel& c = s_ps2[ch];
    if (!c.active)
        return;
    switch (c.state) {
    case HostTransfer::Idle:
        if (HeldLowByFirmware(c.clock))
            c.state = HostTransfer::RequestSeen;
        break;
    case HostTransfer::RequestSeen:
        if (HeldLowByFirmware(c.clock))
            break;
        if (HeldLowByFirmware(c.data)) {
            c.state = HostTransfer::ClockingIn;
            c.half_bit = 0;
            c.received = 0;
            c.next_step_us = now + kHalfBitUs;
        } else {
            c.state = HostTransfer::Idle;
        }
        break;
    case HostTransfer::ClockingIn:
        // One half bit a call, so that the firmware, which waits for every edge, sees each level.
        if (now < c.next_step_us)
            break;
        c.next_step_us = now + kHalfBitUs;
        if (c.half_bit % 2 == 0) {
            Drive(c.clock, false);
        } else {
            Drive(c.clock, true);
            c.received |= uint16_t{Level(c.data)} << c.half_bit / 2;
        }
        if (++c.half_bit == kFrameHalfBits) {
            c.state = HostTransfer::Acknowledging;
            c.half_bit = 0;
            Drive(c.data, false);
        }
        break;
    case HostTransfer::Acknowledging:
        if (now < c.next_step_us)
            break;
        if (c.half_bit == 0) {
            Drive(c.clock, false);
            c.half_bit = 1;
            c.next_step_us = now + kHalfBitUs;
            break;
        }
        Drive(c.clock, true);
        Drive(c.data, true);
        c.state = HostTransfer::Idle;
        c.next_byte_us = now + kAfterCommandUs;
        Answer(ch, static_cast<uint8_t>(c.received & 0xFF));
        break;
    }
    UpdateBusy();
}

// The 11 bits of one byte, each presented on the data line and clocked by a falling edge.
void SendByte(const Channel& c, uint8_t byte)
{
    const bool odd_parity = std::popcount(byte) % 2 == 0;
    const uint16_t frame = static_cast<uint16_t>(byte << 1 | odd_parity << 9 | 1 << 10);
    for (int bit = 0; bit < 11; ++bit) {
        Drive(c.data, frame >> bit & 1);
        const uint64_t before = GpioInputs();
        Drive(c.clock, false);
        RaiseGpioEdges(before, GpioInputs());
        const uint64_t low = GpioInputs();
        Drive(c.clock, true);
        RaiseGpioEdges(low, GpioInputs());
    }
    Drive(c.data, true);
}

void SendQueued(int ch, uint64_t now)
{
    Channel& c = s_ps2[ch];
    if (c.state != HostTransfer::Idle || now < c.next_byte_us || HeldLowByFirmware(c.clock))
        return;
    if (!IsGpioEdgeEnabled(c.clock, GPIO_IRQ_EDGE_FALL)) {
        // Nobody listens: answers to commands are lost, keys wait for the driver.
        if (ch == kKeyboard)
            c.replies.Discard();
        return;
    }
    for (int sent = 0; sent < kMostBytesPerTick; ++sent) {
        uint8_t reply;
        if (c.replies.Get(reply)) {
            SendByte(c, reply);
            continue;
        }
        int16_t entry;
        if (!c.queue.Get(entry))
            return;
        if (entry == kPause) {
            c.next_byte_us = now + kPauseUs;
            return;
        }
        SendByte(c, static_cast<uint8_t>(entry));
    }
}

// A transfer moves on at the firmware's reads while it waits for the clock; the tick takes it over only when those
// stop, so that no level goes by unread.
constexpr uint64_t kStalledUs = 2000;

bool TickMayStep(const Channel& c, uint64_t now)
{
    const bool clocking = c.state == HostTransfer::ClockingIn || c.state == HostTransfer::Acknowledging;
    return !clocking || now > c.next_step_us + kStalledUs;
}

void Service(uint64_t now)
{
    for (int ch : {kKeyboard, kMouse}) {
        Attach(ch);
        if (TickMayStep(s_ps2[ch], now))
            ps2_step(ch, now);
        if (s_ps2[ch].active)
            SendQueued(ch, now);
    }
}

// The firmware's reads and writes of the pins move its transfers on; the tick keeps out meanwhile.
void StepOnRead(GpioBank)
{
    if (!qln_ps2_busy)
        return;
    host_irq_disable();
    const uint64_t now = host_time_us();
    for (int ch : {kKeyboard, kMouse})
        ps2_step(ch, now);
    host_irq_enable();
}

void HostEdge(uint64_t now)
{
    for (int ch : {kKeyboard, kMouse}) {
        if (qln_ps2_pins(ch).clock == kNoGpio)
            continue;
        Attach(ch);
        Channel& c = s_ps2[ch];
        if (c.state == HostTransfer::Idle && HeldLowByFirmware(c.clock)) {
            c.state = HostTransfer::RequestSeen;
            qln_ps2_busy = true;
        } else if (c.state == HostTransfer::RequestSeen) {
            ps2_step(ch, now);
        }
    }
}

void qln_ps2_host_edge(const PinChange&)
{
    host_irq_disable();
    HostEdge(host_time_us());
    host_irq_enable();
}

const TickStep kStep{TickStage::Ps2, Service};
const PinWatcher kWatcher{PinWatchStage::Ps2, qln_ps2_host_edge};
const PinReadStep kReadStep{PinReadStage::Ps2, StepOnRead};

// All the entries or none, so that a full queue never leaves a key pressed or cuts a packet.
void Queue(Channel& c, std::span<const int16_t> entries)
{
    if (c.queue.Space() < static_cast<int>(entries.size()))
        return;
    for (const int16_t entry : entries)
        c.queue.Put(entry);
}

constexpr int kExtendedKey = 0x100;

struct Held {
    bool shift = false, ctrl = false, altgr = false;
};

// A press and release; codes above 255 are extended keys. AltGr is the right Alt key, E0 11.
void ps2_key(int code, Held held)
{
    std::array<int16_t, 16> entries{};
    size_t n = 0;
    const auto put = [&](std::initializer_list<int16_t> more) {
        for (const int16_t entry : more)
            entries[n++] = entry;
    };
    const auto key = static_cast<int16_t>(code & 0xFF);
    const bool extended = code > 0xFF;
    if (held.ctrl)
        put({common::kScanControl});
    if (held.shift)
        put({common::kScanLeftShift});
    if (held.altgr)
        put({common::kPs2Extended, common::kScanAlt});
    if (extended)
        put({common::kPs2Extended});
    put({key, kPause});
    if (extended)
        put({common::kPs2Extended});
    put({common::kPs2Release, key});
    if (held.altgr)
        put({common::kPs2Extended, common::kPs2Release, common::kScanAlt});
    if (held.shift)
        put({common::kPs2Release, common::kScanLeftShift});
    if (held.ctrl)
        put({common::kPs2Release, common::kScanControl});
    put({kPause});
    Queue(s_ps2[kKeyboard], std::span(entries).first(n));
}

void KeyOfCode(int key)
{
    using namespace common;
    const int layout = Ps2KeyboardLayout();
    const bool control_letter = key >= 1 && key <= 26 && key != kFirmwareBackspace && key != kFirmwareTab &&
                                key != '\n' && key != kFirmwareEnter;
    if (control_letter) {
        if (const LayoutKey letter = KeyTyping(layout, 'a' + key - 1); letter.scan_code)
            ps2_key(letter.scan_code, {.ctrl = true});
        return;
    }
    if (key == '\n')
        return ps2_key(kScanEnter, {});
    for (const ExtendedKey& editing : kEditingKeys) {
        if (editing.key == key)
            return ps2_key(kExtendedKey | editing.scan_code, {});
    }
    if (key >= kFirmwareF1 && key < kFirmwareF1 + 12)
        return ps2_key(kFunctionKeys[key - kFirmwareF1], {});
    if (const LayoutKey typed = KeyTyping(layout, key); typed.scan_code)
        ps2_key(typed.scan_code, {.shift = typed.shift, .altgr = typed.altgr});
}

// ESC [ n ~ by n.
int TildeKey(int n)
{
    using namespace common;
    switch (n) {
    case 1: return kFirmwareHome;
    case 2: return kFirmwareInsert;
    case 3: return kFirmwareDelete;
    case 4: return kFirmwareEnd;
    case 5: return kFirmwarePageUp;
    case 6: return kFirmwarePageDown;
    default: break;
    }
    if (n >= 11 && n <= 15)
        return kFirmwareF1 + n - 11;
    if (n >= 17 && n <= 21)
        return kFirmwareF1 + 5 + n - 17;
    if (n == 23 || n == 24)
        return kFirmwareF11 + n - 23;
    return 0;
}

// The key of the ANSI sequence at the start of `text` and the sequence's length, or 0 when it is none.
std::pair<int, int> EscapeKey(const char* text, int len)
{
    using namespace common;
    if (len < 3 || text[0] != kFirmwareEscape || text[1] != '[')
        return {0, 0};
    switch (text[2]) {
    case 'A': return {kFirmwareUp, 3};
    case 'B': return {kFirmwareDown, 3};
    case 'C': return {kFirmwareRight, 3};
    case 'D': return {kFirmwareLeft, 3};
    case 'F': return {kFirmwareEnd, 3};
    case 'H': return {kFirmwareHome, 3};
    default: break;
    }
    int n = 0, i = 2;
    while (i < len && i < 5 && text[i] >= '0' && text[i] <= '9')
        n = n * 10 + text[i++] - '0';
    if (i == 2 || i >= len || text[i] != '~')
        return {0, 0};
    const int key = TildeKey(n);
    return key ? std::pair{key, i + 1} : std::pair{0, 0};
}

bool KeyboardActive()
{
    return s_ps2[kKeyboard].active;
}

} // namespace
} // namespace fw

using namespace fw;

int qln_ps2_active(int ch)
{
    if (ch != kKeyboard && ch != kMouse)
        return 0;
    const Channel& c = s_ps2[ch];
    if (!c.active)
        return 0;
    return ch == kMouse && c.reporting ? 2 : 1;
}

void qln_ps2_char(int key)
{
    if (KeyboardActive())
        KeyOfCode(key);
}

void qln_ps2_text(const char* text, int len)
{
    if (!KeyboardActive() || !text)
        return;
    for (int i = 0; i < len;) {
        const auto [key, length] = EscapeKey(text + i, len - i);
        if (length) {
            KeyOfCode(key);
            i += length;
        } else {
            KeyOfCode(static_cast<uint8_t>(text[i++]));
        }
    }
}

void qln_ps2_mouse(int dx, int dy, int buttons, int wheel)
{
    Channel& c = s_ps2[kMouse];
    if (!c.active || !c.reporting)
        return;
    const int x = std::clamp(dx, -255, 255);
    const int y = std::clamp(-dy, -255, 255);
    const auto flags = static_cast<int16_t>((buttons & 7) | 0x08 | (x < 0 ? 0x10 : 0) | (y < 0 ? 0x20 : 0));
    const auto x_byte = static_cast<int16_t>(x & 0xFF), y_byte = static_cast<int16_t>(y & 0xFF);
    const auto wheel_byte = static_cast<int16_t>(std::clamp(wheel, -8, 7) & 0x0F);
    const std::array<int16_t, 4> packet{flags, x_byte, y_byte, wheel_byte};
    Queue(c, std::span(packet).first(c.mouse_id == kWheelMouseId ? 4 : 3));
}
