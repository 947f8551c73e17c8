// The pointer: a small cursor drawn over the display, moved by the program or by the PS/2 mouse, and the clicks of the
// mouse's left button, a push button on a pin and GUI CLICK. Firmware thread, except where a comment says otherwise.
#pragma once

#include <cstdint>

#include "firmware/interpreter/basic.h"

namespace fw {

// While set, the periodic refresh leaves the cursor alone (a picture is being saved, an error is being shown).
extern bool CursorSuspend;

// The pointer's hot point in pixels.
extern int32_t cursor_x, cursor_y;

// GUI CLICK or GUI CLICK DOWN holds a press.
extern volatile bool gui_click_synthetic_down;

// Milliseconds of click output left, for the pin of the touch option's click output. Any thread.
extern volatile uint32_t ClickTimer;

// Every 10 ms between statements: follows the mouse, and paints the cursor where it has moved.
void CursorRefresh();
// Puts back what the cursor covered. Drawing routines call CursorHide before they draw over it.
void CursorErase();
void CursorHide();
// The heap was cleared: the cursor's memory and its settings are gone.
void CursorOnHeapWipe();
void cursor_invalidate();
bool cursor_primitives_ready();
// Moves the mouse's pixel to the cursor.
void cursor_sync_mouse_to_cursor();

// The click button's level, 1 pressed; 0 without a button.
int click_pin_pressed();
// The mouse's left button, a held GUI CLICK, or the click button.
bool PointerPressed();

// Lets go of a held GUI CLICK and forgets where one was.
void ForgetPointerClicks();

// GUI CURSOR ... and GUI CLICK ...; false when the text is neither.
bool cursor_handle_gui_subcommand(Text text);
bool click_handle_gui_subcommand(Text text);
bool RunPointerForm(Text text);

// Interrupt work, every millisecond: the mouse's double-click timer, and the pointer's press for the GUI controls.
void TickPointer();

} // namespace fw
