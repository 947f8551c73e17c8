#pragma once

#include "firmware/devices/touch/touch_panel.h"
#include "firmware/system/interrupts/interrupts.h"

// clang-format off
namespace fw { // for firmware/system
inline void UseGuiControlTable(uint8_t* /*zeroed, 64 bytes a control*/) {} // sets Ctrl and IntReady.gui_controls
inline void ServiceGuiControls() {} // between statements while IntReady.gui_controls: ProcessTouch, CheckGui
inline void DrawDelayedGuiPopups() {} // at IRETURN: the keyboard, the format box and the list box
inline void TickTouch() {} // each millisecond: GUI time-outs, pen and pointer edges
inline InterruptRoutine GuiInterruptDue() { return nullptr; } // touch down, then touch up
} // namespace fw (for firmware/system)
// clang-format on

#include "firmware/graphics/rect.h"
#include "firmware/interpreter/errors.h"
// clang-format off
namespace fw { // for firmware/graphics
inline void ResetGUI() {}
inline void HideAllControls() {} // at CLS
inline bool FormatBoxIsBeingDrawn() { return false; } // InvokingCtrl is a FORMATBOX
inline bool RunGuiControlForm(const uint8_t*) { return false; } // the GUI forms of the controls; false for any other
} // namespace fw (for firmware/graphics)
// clang-format on


// clang-format off
namespace fw { // for firmware/statements
inline void ClearGuiControlTable() {} // by ClearRuntime, after the heap was wiped
} // namespace fw (for firmware/statements)
// clang-format on (statements)
