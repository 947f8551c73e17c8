// The touch pointer of a USB touch screen, as the GUI, TOUCH( and the on-screen keyboard read it. Published on the
// firmware thread by the report decoding; read there too.
#pragma once

#include <cstdint>

#include "firmware/usb/hid_descriptors.h"

namespace fw {

extern bool usb_touch_present;
extern volatile bool usb_touch_active, usb_touch_active2;
extern volatile int usb_touch_x, usb_touch_y, usb_touch_x2, usb_touch_y2;
extern int usb_touch_xn[10], usb_touch_yn[10];
extern int usb_touch_count;
extern uint64_t usb_touch_last_us;

// A summary of a multi-touch screen's layout, for looking into a device.
void print_touch_info(const usb::TouchLayout& layout);

// The pointer of contact `index` (0 or 1) on `axis` (0 X, 1 Y); -1 when that contact is up.
int UsbTouchN(int index, int axis);
// -1 while the first contact is up; else its X for axis 0 and Y for axis 1, and -1 for any other axis.
int UsbGetTouch(int axis);

// For the GUI test loops: a second tap within 100 to 500 ms and 50 pixels of the first, once the screen keyboard
// option is set. It waits for the release, checking for Ctrl-C.
bool GuiTestDoubleTap(bool* was_down, uint64_t* last_touch_us);

} // namespace fw
