#pragma once

#include "firmware/interpreter/errors.h"

#include "firmware/system/interrupts/interrupts.h"

// clang-format off
namespace fw { // for firmware/system
inline void initKeyboard() {}
inline void initMouse0(int) {}
inline void clearrepeat() {}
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
namespace fw { // for firmware/interpreter
} // namespace fw (for firmware/interpreter)
// clang-format on (interpreter)

// clang-format off
namespace fw { // for firmware/devices/pins
} // namespace fw (for firmware/devices/pins)
// clang-format on (pins)
namespace fw { // for firmware/graphics and the simulated buses (sim/sdk/i2c.h has s_wii_kind and s_wii_data for qln_wii)
} // namespace fw (for firmware/graphics)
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
