// The input surfaces that a touch on a NUMBERBOX, TEXTBOX, FORMATBOX or LISTBOX opens over the screen: the numeric
// keypad, the keyboard, the format keypad and the list popup. While one is open every touch goes to it and the other
// controls are covered. Firmware thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace fw {

enum class SurfaceOp : uint8_t { Open = 1, Redraw = 2, PenDown = 3, PenUp = 4, Cancel = 5 };

extern int InvokingCtrl;   // the control whose surface is open, 0 none
extern int GUIKeyDown;     // the key being pressed, -1 none
extern int KeyAltShift;    // bit 0 alternative captions, bit 1 shift
extern char CancelValue[]; // the control's text before editing
inline constexpr int kCancelValueSize = 256;
extern bool ListBoxArrowRepeat; // an arrow row of the list popup keeps scrolling

// Each does nothing when the operation does not apply (no surface of its kind open).
void DrawKeyboard(SurfaceOp op);     // NUMBERBOX keypad, TEXTBOX keyboard
void DrawFmtBox(SurfaceOp op);       // FORMATBOX
void DrawListBoxPopup(SurfaceOp op); // LISTBOX

// The format of a built-in keyword of GUI FORMATBOX, such as TIME1; empty for another word.
std::string_view BuiltInFormat(std::string_view keyword);

// A FORMATBOX surface is open, so its text shows a cursor.
bool FormatBoxIsBeingDrawn();

// Forgets an open surface, for the GUI reset.
void ResetSurfaces();

// What the keypads share: the key rectangles and their drawing.
struct KeyRect {
    int x1, y1, x2, y2;
    bool Holds(int x, int y) const { return x1 < x && x < x2 && y1 < y && y < y2; }
};
// Key `key` of the keyboard (`full`, 3 rows of 11) or of a 12-key keypad, placed clear of the edited control.
KeyRect GetSingleKeyCoord(int key, bool full);
void DrawSingleKey(bool full, const KeyRect& key, std::string_view caption, int fc, int bc);
// Clears the whole keypad or keyboard.
void KeyPadErase(bool full);
// Closes a keypad: the edited control is let go and drawn again with all others.
void FinishKeypad();

} // namespace fw
