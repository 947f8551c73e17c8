#pragma once

#include "firmware/editions/edition.h"

namespace fw {
void ClearUsbKeyRepeat(); // the USB-host editions
}


// clang-format off
namespace fw { // for firmware/system
inline void initKeyboard() {}
inline void initMouse0(int) {}
inline void clearrepeat() { if constexpr (kEdition.has_usb_host) ClearUsbKeyRepeat(); } // and the PS/2 repeat
inline void CheckKeyboard() {}
inline void CheckI2CKeyboard(bool /*quiet*/, bool /*phase*/) {}
inline void CheckSlatewiseKeyboard(bool /*quiet*/, bool /*phase*/) {}
inline void CheckLcdBacklight() {}
inline void CheckKbdBacklight() {}
inline void set_lcd_backlight(int) {}
inline void set_kbd_backlight(int) {}
inline void TestSlatewise() {} // calls configure("SLATEWISE", true) when that board's keyboard answers
inline bool I2CKeyboardNotFound() { return false; } // when the system I2C bus was set up
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // for firmware/system
inline int read_battery() { return 0; }
inline int read_biosversion() { return 0; } // negative on failure
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // for firmware/statements
inline bool MouseRunning() { return false; } // the PS/2 mouse
} // namespace fw (for firmware/statements)
// clang-format on (statements)
