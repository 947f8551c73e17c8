// A USB mouse over the editor, in the video editions with USB host while MODE 1 shows the text: its character cell
// is shown red on white through the tile colours, the left button places the cursor there, the right acts as F4 and
// the middle as F5. Firmware thread.
#pragma once

#include "firmware/editions/edition.h"

namespace fw {

// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
inline constexpr bool kEditorHasMouseCells = kEdition.has_usb_host && kEdition.has_video;

struct EditorMouseEvent {
    enum class Kind { None, Left, Right, Middle } kind = Kind::None;
    int column = 0, row = 0; // the text cell of the pointer, for a left press
};

// One look at the mouse: moves the shown cell with it, and reports a newly pressed button.
EditorMouseEvent PollEditorMouse();

// Gives the shown cell its own colours back; at the editor's end, and before it redraws everything.
void HideEditorMouse();
#endif

} // namespace fw
