// The four HID device slots of the USB-host editions: the channels 1 to 4 of GAMEPAD, MOUSE, DEVICE( and KX.INFO(USB.
// A slot is filled at mount, polled at its own pace and emptied at unmount. Firmware thread, except where said.
#pragma once

#include <array>
#include <cstdint>

#include "firmware/usb/hid_descriptors.h"

namespace fw {

// The kind of device in a slot; also KX.INFO(USB n) and DEVICE(GAMEPAD n, T).
enum UsbDeviceType : uint8_t {
    kUsbEmpty = 0,
    kUsbKeyboard = 1,
    kUsbMouse = 2,
    kUsbPs4 = 128,
    kUsbPs3 = 129,
    kUsbGenericPad = 130,
    kUsbXBox = 131,
    kUsbUnknown = 132,
    kUsbMultiTouch = 133,
    kUsbTouchScreen = 134,
    kUsbSwitchPro = 135,
};

constexpr int kHidSlots = 4;
constexpr int kRawReportSize = 64;

struct HidSlot {
    uint8_t address;
    uint8_t instance;
    uint8_t type; // UsbDeviceType
    uint8_t interval_ms;
    volatile int16_t counter_ms; // since the last report; the 1 ms tick counts it up
    uint16_t vid, pid;
    bool active;
    bool pending; // a report request is outstanding
    bool lights_sent;
    uint8_t touch_state; // the multi-touch set-up step
    uint64_t mount_us;
    uint8_t rumble_left, rumble_right;
    uint8_t red, green, blue;
    uint8_t lock_lights; // bit 0 Num Lock, bit 1 Caps Lock, bit 2 Scroll Lock
    uint8_t raw_length;
    uint8_t raw[kRawReportSize];
    usb::MouseLayout mouse;
    usb::TouchLayout touch;
    usb::TouchContacts contacts;
};

extern std::array<HidSlot, kHidSlots> HID;
extern int Current_USB_devices;
extern volatile int USBSoundFlag; // 1 after a connect, -1 after a disconnect, 0 once its sound has played
extern bool USBenabled;

// Devices are announced only at the command prompt.
bool AtCommandPrompt();

// "\r\n> " after a message of a device at the prompt.
void PrintDeviceMessage(const char* text);

// Sends the keyboard's lock lights as its output report.
void SendLockLights(int slot);

// The first slot whose device has this vendor and product id; -1 for none.
int SlotWithIds(uint16_t vid, uint16_t pid);

// Called by the tick: counts the poll counters of the filled slots. Tick thread.
void CountHidPolls();

void hid_app_task();
void USB_fault_service();
void USB_host_controller_tuning();
void USB_bus_reset();

// Prints a value in hexadecimal as exactly `digits` digits.
void PIntHN(uint32_t value, int digits);

// GAMEPAD MONITOR
extern bool monitor, nooutput;

// A button definition of a generic pad: the report byte in the low byte (255 absent), the test in the high one.
struct GamepadDefinition {
    uint16_t vid, pid;
    uint16_t buttons[16];
};
extern GamepadDefinition MyGamepad;
const GamepadDefinition* FindGamepadDefinition(uint16_t vid, uint16_t pid);

} // namespace fw
