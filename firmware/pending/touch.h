#pragma once

#include "firmware/system/interrupts/interrupts.h"

// clang-format off
namespace fw { // for firmware/system
inline void InitTouch() {}
inline void CursorRefresh() {}
inline void UseGuiControlTable(uint8_t* /*zeroed, 64 bytes a control*/) {} // sets Ctrl and IntReady.gui_controls
inline void ServiceGuiControls() {} // between statements while IntReady.gui_controls: ProcessTouch, CheckGui
inline void DrawDelayedGuiPopups() {} // at IRETURN: the keyboard, the format box and the list box
inline void TickTouch() {} // each millisecond: GUI time-outs, pen and pointer edges, the click output
inline void PollTouchPanel() {} // background: the pen every 5 ms, and gestures
inline InterruptRoutine GuiInterruptDue() { return nullptr; } // touch down, then touch up
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // for firmware/interpreter
inline bool calibrate = false;
inline bool CursorSuspend = false;
} // namespace fw (for firmware/interpreter)
// clang-format on (interpreter)
