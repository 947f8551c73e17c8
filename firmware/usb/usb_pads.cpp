// USB mice and game pads: their reports decoded into the channel's record of DEVICE(, and the interrupts that
// button changes raise.
//
// A mouse's record: x, y the pointer; z the wheel; rx the double click (D); ry, l, r the middle, left and right
// buttons; `buttons` the button byte; `mask` and `reserved` the pointer's text column and row.
#include <algorithm>
#include <cstring>

#include "firmware/devices/buses/wii_controllers.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_store.h"
#include "firmware/usb/hid_slots.h"
#include "firmware/usb/usb_input.h"

namespace fw {

namespace {


// Bits are numbered 0 to 15; the cast back to 16 bits would turn a shift by 16 or more into 0.
constexpr uint16_t Bit(int b)
{
    return uint16_t(1u << b);
}

// One double-click detector for all mice.
enum class ClickState : uint8_t { Idle, Pressed, Released };
// Since the detector is shared, a press on one mouse and the next press on another can together
// count as a double click.
constinit ClickState click_state = ClickState::Idle;
// This is the time of the last state change, not of the last report, so each step of a double
// click gets its own time limit.
constinit uint64_t click_changed_us = 0;
constexpr uint64_t kDoubleClickUs = 500'000;

// The last report that GAMEPAD MONITOR printed, for all pads.
constinit uint8_t monitor_last[kRawReportSize]{};
constinit int monitor_last_length = 0;

// Stores the buttons and raises the interrupt when a button in the mask changed.
void StoreButtons(ControllerRecord& pad, int channel, uint16_t buttons)
{
    // The XOR leaves the bits that differ, so a press and a release both count. With a mask of
    // 0x0003, a change from 0x0001 to 0x0005 raises nothing, because only bit 2 moved.
    if ((pad.buttons ^ buttons) & pad.mask)
        SignalController(channel);
    pad.buttons = buttons;
}

int ScreenLimit(int size)
{
    // With no screen size set, the pointer still gets a range of 0 to 1023 and the clamp keeps a
    // valid upper bound.
    return size <= 0 ? 1024 : size;
}

// Walks through press, release and second press, with at most 500 ms between neighbouring steps. A
// report that repeats the current button state changes nothing, so movement during a click does
// not disturb it.
void DetectDoubleClick(ControllerRecord& mouse, int channel, bool left)
{
    const uint64_t now = time_us_64();
    // The timeout is tested before the new button state, so a late press starts a fresh sequence.
    // The double-click flag is also cleared here, so it stays set until the first report that
    // arrives more than 500 ms after the last step.
    if (now - click_changed_us > kDoubleClickUs) {
        click_state = ClickState::Idle;
        mouse.double_click = 0;
    }
    const auto enter = [&](ClickState state) {
        click_state = state;
        click_changed_us = now;
    };
    if (click_state == ClickState::Idle && left) {
        enter(ClickState::Pressed);
    } else if (click_state == ClickState::Pressed && !left) {
        enter(ClickState::Released);
    } else if (click_state == ClickState::Released && left) {
        enter(ClickState::Idle);
        mouse.double_click = 1;
        SignalController(channel);
    }
}

// Decides one button of a GAMEPAD CONFIGURE definition: the low byte is the index into the report,
// the high byte the test. For example 0x8305 means that the button is down while bit 3 of byte 5
// is clear.
bool DefinitionPresses(uint16_t definition, const uint8_t* report, int length)
{
    const int index = definition & 0xFF;
    const int test = definition >> 8;
    // Index 0xFF marks an unused button. An index past the end of a short report counts as not
    // pressed, which keeps the read inside the report.
    if (index == 0xFF || index >= length)
        return false;
    const uint8_t byte = report[index];
    if (test <= 7)
        return byte >> test & 1;
    if (test >= 0x80 && test <= 0x87)
        return !(byte >> (test - 0x80) & 1);
    // The tests 0x40 and 0xC0 turn an analogue axis into a button: 63 and below is pressed for the
    // first, 193 and above for the second.
    if (test == 0x40)
        return byte < 64;
    if (test == 0xC0)
        return byte > 192;
    return false;
}

void PrintHexLine(const uint8_t* bytes, int length)
{
    for (int i = 0; i < length; ++i) {
        PIntHN(bytes[i], 2);
        if (i + 1 < length)
            KXPrintString(",");
    }
    KXPrintString("\r\n");
}

void SetSticks(ControllerRecord& pad, int lx, int ly, int rx, int ry, int l, int r)
{
    pad.x = lx;
    pad.y = ly;
    pad.rx = rx;
    pad.ry = ry;
    pad.l = l;
    pad.r = r;
}

uint16_t HatBits(int hat)
{
    // 0 up, 1 up+right, 2 right, 3 down+right, 4 down, 5 down+left, 6 left, 7 up+left; 8 and above none.
    static constexpr uint16_t kHats[8] = {
        Bit(kUp),   Bit(kUp) | Bit(kRight),  Bit(kRight), Bit(kDown) | Bit(kRight),
        Bit(kDown), Bit(kDown) | Bit(kLeft), Bit(kLeft),  Bit(kUp) | Bit(kLeft),
    };
    // Only the upper bound is checked, so a caller must not pass a negative value.
    return hat < 8 ? kHats[hat] : 0;
}

} // namespace

double MouseSensitivity()
{
    // The result is used as a divisor, so an unset option of 0 has to become 1.0. Larger values
    // make the pointer slower.
    return Option.mousespeed == 0 ? 1.0 : Option.mousespeed;
}

// All mouse paths end here. The channel counts from 1 and is used directly as the index into
// nunstruct.
void process_mouse_input(int dx, int dy, int wheel, uint8_t buttons, int channel)
{
    ControllerRecord& mouse = nunstruct[channel];
    DetectDoubleClick(mouse, channel, buttons & 1);
    mouse.l = buttons & 1;
    mouse.r = buttons >> 1 & 1;
    mouse.middle = buttons >> 2 & 1;
    // The movement is halved towards zero, so -3 moves the pointer by -1. The clamp keeps the
    // pointer on the screen, at 0 to HRes - 1.
    mouse.x = std::clamp(mouse.x + int16_t(dx) / 2, 0, ScreenLimit(HRes) - 1);
    mouse.y = std::clamp(mouse.y + int16_t(dy) / 2, 0, ScreenLimit(VRes) - 1);
    mouse.wheel += int8_t(wheel);
    // Any button change raises the interrupt here. StoreButtons cannot be used for a mouse,
    // because its `mask` holds the text column and not an interrupt mask.
    if (buttons != mouse.buttons) {
        SignalController(channel);
        mouse.buttons = buttons;
    }
    // The text position is left as it was while no font size is set, which also avoids a division
    // by zero.
    if (gui_font_width > 0 && gui_font_height > 0) {
        mouse.mask = uint16_t(mouse.x / gui_font_width);
        mouse.reserved = uint16_t(mouse.y / gui_font_height);
    }
}

void process_boot_mouse(std::span<const uint8_t> report, int channel)
{
    // Buttons, x and y are the minimum; a fourth byte, when present, is the wheel.
    if (report.size() < 3)
        return;
    const double s = MouseSensitivity();
    // The cast to int8_t comes first, so that 0xFE means -2 and not 254.
    const int dx = int(int8_t(report[1]) / s);
    const int dy = int(int8_t(report[2]) / s);
    const int wheel = report.size() >= 4 ? int8_t(report[3]) : 0;
    process_mouse_input(dx, dy, wheel, report[0], channel);
}

void process_report_mouse(std::span<const uint8_t> report, int slot)
{
    usb::MouseMovement movement;
    // A report that does not decode leaves the pointer, the buttons and the double-click state
    // untouched.
    if (!usb::DecodeMouseReport(report, HID[slot].mouse, movement))
        return;
    const double s = MouseSensitivity();
    // Only the movement is divided by the sensitivity; the wheel passes through unscaled. Slots
    // count from 0 and channels from 1.
    process_mouse_input(int(movement.dx / s), int(movement.dy / s), movement.wheel, movement.buttons, slot + 1);
}

void print_mouse_info(const usb::MouseLayout& layout)
{
    KXPrintf("Mouse Type: %s\r\n", usb::MouseKindName(layout.kind));
    KXPrintf("  X/Y bits: %d/%d\r\n", layout.x_bits, layout.y_bits);
    KXPrintf("  Buttons: %d\r\n", layout.buttons);
    KXPrintf("  Report length: %d bytes\r\n", layout.report_length);
    if (layout.has_wheel)
        KXPrintf("  Has wheel: Yes (byte %d)\r\n", layout.wheel_byte);
    else
        KXPrintString("  Has wheel: No\r\n");
    KXPrintString(layout.has_pan ? "  Has pan: Yes\r\n" : "  Has pan: No\r\n");
    KXPrintString(layout.valid ? "  Decode: descriptor layout\r\n" : "  Decode: boot fallback\r\n");
}

// There is no length parameter: the caller must supply at least 25 bytes, as the last
// accelerometer value ends at r[24].
void process_sony_ds4(const uint8_t* r, int channel)
{
    ControllerRecord& pad = nunstruct[channel];
    SetSticks(pad, r[1], r[2], r[3], r[4], r[8], r[9]);
    for (int i = 0; i < 3; ++i) {
        // The motion values are signed 16-bit with the low byte first: 0x34 followed by 0xFF gives
        // 0xFF34, which is -204.
        pad.gyro[i] = int16_t(r[13 + 2 * i] | r[14 + 2 * i] << 8);
        pad.accel[i] = int16_t(r[19 + 2 * i] | r[20 + 2 * i] << 8);
    }
    pad.type = kUsbPs4;
    // The low four bits of r[5] are the hat and the high four are buttons, so the hat must be
    // masked out before the lookup.
    uint16_t b = HatBits(r[5] & 0x0F);
    const auto map = [&](uint8_t byte, int bit, int to) {
        if (byte >> bit & 1)
            b |= Bit(to);
    };
    map(r[5], 4, kY);
    map(r[5], 5, kB);
    map(r[5], 6, kA);
    map(r[5], 7, kX);
    map(r[6], 0, kL);
    map(r[6], 1, kR);
    map(r[6], 2, kL2);
    map(r[6], 3, kR2);
    map(r[6], 4, kSelect);
    map(r[6], 5, kStart);
    map(r[7], 0, kHome);
    map(r[7], 1, kTouch);
    StoreButtons(pad, channel, b);
}

void process_sony_ds3(const uint8_t* r, int length, int channel)
{
    // The triggers are read from bytes 18 and 19, so anything shorter is dropped and the record
    // keeps its last state.
    if (length < 20)
        return;
    ControllerRecord& pad = nunstruct[channel];
    SetSticks(pad, r[6], r[7], r[8], r[9], r[18], r[19]);
    pad.type = kUsbPs3;
    uint16_t b = 0;
    // An entry of -1 is a report bit that maps to no button in the record.
    static constexpr int kByte2[8] = {kSelect, -1, -1, kStart, kUp, kRight, kDown, kLeft};
    static constexpr int kByte3[8] = {kL2, kR2, kL, kR, kX, kA, kB, kY};
    for (int bit = 0; bit < 8; ++bit) {
        if (kByte2[bit] >= 0 && (r[2] >> bit & 1))
            b |= Bit(kByte2[bit]);
        if (r[3] >> bit & 1)
            b |= Bit(kByte3[bit]);
    }
    if (r[4] & 1)
        b |= Bit(kHome);
    StoreButtons(pad, channel, b);
}

void process_xbox(const uint8_t* r, int length, int channel)
{
    ControllerRecord& pad = nunstruct[channel];
    pad.type = kUsbXBox;
    // A report of another length releases all buttons, raising the interrupt if a masked one was
    // down, but the sticks keep their last values.
    if (length != 9) {
        StoreButtons(pad, channel, 0);
        return;
    }
    SetSticks(pad, r[3], r[4], r[5], r[6], r[8], r[7]);
    uint16_t b = 0;
    static constexpr int kByte0[8] = {kB, kA, -1, kY, kX, -1, kL, kR};
    for (int bit = 0; bit < 8; ++bit) {
        if (kByte0[bit] >= 0 && (r[0] >> bit & 1))
            b |= Bit(kByte0[bit]);
    }
    if (r[1] & 0x04)
        b |= Bit(kSelect);
    if (r[1] & 0x08)
        b |= Bit(kStart);
    if (r[1] & 0x10)
        b |= Bit(kHome);
    switch (r[2]) {
    case 0: b |= Bit(kUp); break;
    case 2: b |= Bit(kRight); break;
    case 4: b |= Bit(kDown); break;
    case 6: b |= Bit(kLeft); break;
    default: break;
    }
    StoreButtons(pad, channel, b);
}

void process_switch_pro(const uint8_t* r, int length, int channel)
{
    // Only reports that start with 0x30 carry the layout decoded below; others leave the record as
    // it was.
    if (length < 12 || r[0] != 0x30)
        return;
    ControllerRecord& pad = nunstruct[channel];
    uint16_t b = 0;
    const auto map = [&](uint8_t byte, uint8_t mask, int to) {
        if (byte & mask)
            b |= Bit(to);
    };
    map(r[3], 0x01, kY);
    map(r[3], 0x02, kX);
    map(r[3], 0x04, kB);
    map(r[3], 0x08, kA);
    map(r[3], 0x40, kR);
    map(r[3], 0x80, kR2);
    map(r[4], 0x01, kSelect);
    map(r[4], 0x02, kStart);
    map(r[4], 0x10, kHome);
    map(r[4], 0x20, kTouch);
    map(r[5], 0x01, kDown);
    map(r[5], 0x02, kUp);
    map(r[5], 0x04, kRight);
    map(r[5], 0x08, kLeft);
    map(r[5], 0x40, kL);
    map(r[5], 0x80, kL2);
    // Each stick packs two 12-bit values into three bytes, and the top 8 bits of each are kept.
    // With r[6] = 0x34 and a low nibble of 8 in r[7], x is 0x834 >> 4 = 0x83.
    pad.x = (r[6] | (r[7] & 0x0F) << 8) >> 4;
    // The top 8 bits of the second value fill the third byte exactly; the subtraction flips the
    // axis.
    pad.y = 255 - r[8];
    pad.rx = (r[9] | (r[10] & 0x0F) << 8) >> 4;
    pad.ry = 255 - r[11];
    // The triggers are reported as plain buttons, so the analogue fields take just 0 or 255.
    pad.l = b & Bit(kL2) ? 255 : 0;
    pad.r = b & Bit(kR2) ? 255 : 0;
    // The four direction bits form an index from 0 to 15: up and right give 1 + 2 = 3, which the
    // table turns into hat 1. No direction and contradictory ones such as up with down give 255.
    const int index =
        (b & Bit(kUp) ? 1 : 0) | (b & Bit(kRight) ? 2 : 0) | (b & Bit(kDown) ? 4 : 0) | (b & Bit(kLeft) ? 8 : 0);
    static constexpr uint8_t kHat[16] = {255, 0, 2, 1, 4, 255, 3, 255, 6, 7, 255, 255, 5, 255, 255, 255};
    pad.hat = kHat[index];
    pad.type = kUsbSwitchPro;
    StoreButtons(pad, channel, b);
}

void process_generic_gamepad(const uint8_t* report, int length, int channel)
{
    const HidSlot& slot = HID[channel - 1];
    // While the monitor is on, pads are not decoded here, so their records stand still; in silent
    // mode nothing is printed either.
    if (monitor) {
        if (nooutput)
            return;
        const int n = std::min(length, kRawReportSize);
        if (n == monitor_last_length && std::memcmp(report, monitor_last, n) == 0)
            return;
        PIntHN(slot.vid, 4);
        KXPrintString(",");
        PIntHN(slot.pid, 4);
        KXPrintString("\r\n");
        // The previous report is printed above the new one, so a changed byte shows up in its
        // column. Both may come from different pads, since one buffer serves them all.
        PrintHexLine(monitor_last, monitor_last_length);
        PrintHexLine(report, n);
        std::memcpy(monitor_last, report, n);
        monitor_last_length = n;
        return;
    }
    const GamepadDefinition* definition = FindGamepadDefinition(slot.vid, slot.pid);
    if (!definition)
        return;
    ControllerRecord& pad = nunstruct[channel];
    pad.type = kUsbGenericPad;
    uint16_t b = 0;
    // The position in the definition is the button's bit number in the record, so entry 0 drives
    // bit 0.
    for (int bit = 0; bit < 16; ++bit) {
        if (DefinitionPresses(definition->buttons[bit], report, length))
            b |= Bit(bit);
    }
    StoreButtons(pad, channel, b);
}

// Resets the record without raising an interrupt, as it bypasses StoreButtons. The interrupt mask
// is left alone.
void ClearPadRecord(int channel)
{
    ControllerRecord& pad = nunstruct[channel];
    SetSticks(pad, 0, 0, 0, 0, 0, 0);
    pad.buttons = 0;
    pad.hat = 0;
    pad.type = 0;
    std::fill(std::begin(pad.gyro), std::end(pad.gyro), 0);
    std::fill(std::begin(pad.accel), std::end(pad.accel), 0);
}

bool diff_report(const uint8_t* a, const uint8_t* b)
{
    // The threshold is 4, whatever the name says: 128 against 132 counts as equal, 128 against 133
    // as different. This keeps stick jitter from counting as a change.
    const auto diff_than_2 = [](uint8_t x, uint8_t y) { return std::abs(int(x) - int(y)) > 4; };
    for (int i = 0; i < 4; ++i) {
        if (diff_than_2(a[i], b[i]))
            return true;
    }
    // Everything after the four stick bytes must match exactly. Both buffers need at least 22
    // bytes.
    return std::memcmp(a + 4, b + 4, 18) != 0;
}

void cursor_movement(int dx, int dy, int wheel)
{
    char scratch[48];
    std::snprintf(scratch, sizeof scratch, "(%d %d %d)\r\n", int8_t(dx), int8_t(dy), int8_t(wheel));
}

} // namespace fw
