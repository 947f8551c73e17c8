// Pen-down and pen-up on the GUI controls: presses, releases, spin and slider repeats, the LED flash countdown and the
// GUI interrupts. The 1 ms tick (`TickTouch`) turns the panel or the pointer into edges; the firmware thread acts on
// them between statements (`ServiceGuiControls`).
#pragma once

#include "firmware/system/interrupts/interrupts.h"

#include <cstdint>

namespace fw {

// Written by the tick, read and cleared by the firmware thread; one byte each.
extern volatile bool TouchDown, TouchUp, TouchState;
// The press being handled: pixels, -1 when the panel reports no touch.
extern volatile int32_t TouchX, TouchY;
// The press came from the pointer, not the panel.
extern volatile bool gui_click_from_mouse;

extern int CurrentRef;       // the control being pressed, 0 none
extern int LastRef;          // the control last released
extern int16_t LastX, LastY; // where the last release was

// The pen-down and pen-up routines, and whether each is due.
extern InterruptRoutine GuiIntDownVector, GuiIntUpVector;
extern volatile bool gui_int_down, gui_int_up;

// Some LED counts down its flash.
extern volatile bool CheckGuiFlag;

// The pointer as a source of GUI presses: whoever owns the mouse, the synthetic click and the click pin reports, every
// millisecond on the tick, whether any of them is pressed and where the pointer is. While the GUI controls exist, a
// pointer press counts as a touch there. `emulated`: clicks come from the click pin or a synthetic click, not from a
// mouse button, so MSGBOX could not be steered.
void FeedPointerPress(bool pressed, int x, int y, bool emulated);

// Each millisecond, on the tick: LED countdowns, pen and pointer edges, the click output.
void TickTouch();
// Between statements while the table exists.
void ServiceGuiControls();
// The dispatcher's GUI source: the pen-down routine, else the pen-up routine.
InterruptRoutine GuiInterruptDue();
// At IRETURN: the keyboard, format keypad or list that waited for the pen-down routine.
void DrawDelayedGuiPopups();

// Whether the pen or the pointer is down now, as MSGBOX and the repeats ask.
bool PenIsDown();
// Where the pen or the pointer is: false when nothing is pressed.
bool PenPosition(int& x, int& y);
// The pointer's clicks are emulated, as FeedPointerPress last said.
bool PointerIsEmulated();

// For keypads: open now, or at the IRETURN of the pen-down routine.
extern bool DelayedDrawKeyboard, DelayedDrawFmtBox, DelayedDrawListbox;

// For ResetGUI.
void ResetTouchProcessing();

} // namespace fw
