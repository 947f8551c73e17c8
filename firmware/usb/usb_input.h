// The decoders behind the HID slots: keyboard reports to console keys, mouse and pad reports to the device records
// of DEVICE(, and touch reports to the touch pointer. Firmware thread, except where said.
#pragma once

#include <cstdint>
#include <span>

#include "firmware/usb/hid_descriptors.h"
#include "firmware/usb/key_layouts.h"
#include "firmware/usb/usb.h"

namespace fw {

// The game-pad button bits, the same for every kind of controller, as DEVICE(GAMEPAD n, B) gives them.
enum PadBit : int {
    kR = 0,
    kStart = 1,
    kHome = 2,
    kSelect = 3,
    kL = 4,
    kDown = 5,
    kRight = 6,
    kUp = 7,
    kLeft = 8,
    kR2 = 9,
    kX = 10,
    kA = 11,
    kY = 12,
    kB = 13,
    kL2 = 14,
    kTouch = 15,
};

// --- Keyboard

// The table of the mounted keyboard, or the US one before any mounts. Any thread.
const usb::KeyLayout& CurrentKeyLayout();
// At a keyboard's mount: the layout named by OPTION KEYBOARD, which 0 and 4 (IT) leave as it was.
void SelectKeyLayout(int usb_keyboard_option);
// At a keyboard's mount: the lock states from the options, as lock lights.
uint8_t StartKeyboardLocks();

void process_kbd_report(const uint8_t* report, int slot);
void USR_KEYBRD_ProcessData(int code);
// ClearUsbKeyRepeat, which the PS/2 keyboard's flush calls too, is declared in usb.h.
void RepeatHeldKey();    // the first step of each poll
void CountKeyTimer();    // tick thread
uint8_t kbd_lock_leds(); // bit 0 Num, bit 1 Caps, bit 2 Scroll
int APP_MapKeyToUsage(uint8_t usage, uint8_t modifiers);
int process_consumer_report(const uint8_t* report, int length);
extern uint8_t USBcode; // KX.PS2 in these editions
// KEYDOWN(n) of these editions.
int UsbKeyDown(int which);

// --- Mice and pads

void process_mouse_input(int dx, int dy, int wheel, uint8_t buttons, int channel);
void process_boot_mouse(std::span<const uint8_t> report, int channel);
void process_report_mouse(std::span<const uint8_t> report, int slot);
void process_sony_ds4(const uint8_t* report, int channel);
void process_sony_ds3(const uint8_t* report, int length, int channel);
void process_xbox(const uint8_t* report, int length, int channel);
void process_switch_pro(const uint8_t* report, int length, int channel);
void process_generic_gamepad(const uint8_t* report, int length, int channel);
void print_mouse_info(const usb::MouseLayout& layout);
// At a pad's unplug: its record is cleared.
void ClearPadRecord(int channel);
// The sensitivity of OPTION MOUSE SENSITIVITY, 1 for 0.
double MouseSensitivity();

bool diff_report(const uint8_t* a, const uint8_t* b);
void cursor_movement(int dx, int dy, int wheel);

// --- Touch screens

// At mount, for a device that is neither keyboard nor mouse and comes with a descriptor: whether it is a touch
// screen, which then has a slot and its message.
bool MountTouchScreen(int slot, std::span<const uint8_t> descriptor);
void TouchScreenReport(int slot, std::span<const uint8_t> report);
void TouchScreenUnplugged();
// One step of a multi-touch screen's feature-report set-up, from the poll.
void TouchSetupStep(int slot);
void TouchSetupCompleted(int slot, uint16_t length, bool was_get);

} // namespace fw
