#pragma once

#include "firmware/devices/touch/touch_panel.h"
#include "firmware/system/interrupts/interrupts.h"

// clang-format off
namespace fw { // for firmware/system
inline void CursorRefresh() {}
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // for firmware/interpreter
inline bool CursorSuspend = false;
} // namespace fw (for firmware/interpreter)
// clang-format on (interpreter)
#include "firmware/graphics/rect.h"
#include "firmware/interpreter/errors.h"
// clang-format off
namespace fw { // for firmware/graphics
inline void CursorHide() {}
inline bool RunPointerForm(const uint8_t*) { return false; } // GUI CURSOR and GUI CLICK; false for any other
inline volatile uint32_t ClickTimer = 0;
} // namespace fw (for firmware/graphics)
// clang-format on


// clang-format off
namespace fw { // for firmware/statements
inline void CursorOnHeapWipe() {}
} // namespace fw (for firmware/statements)
// clang-format on (statements)
