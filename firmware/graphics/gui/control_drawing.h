// How each GUI control looks, and the dimming, hiding and bevelled shapes that all of them share. Firmware thread.
#pragma once

#include "firmware/graphics/text/text.h"

#include <string_view>

namespace fw {

// Each of red, green and blue changed by `percent` of itself, within 0-255; 0 and negative colours stay.
int ChangeBright(int colour, int percent);

// The shapes of shapes.h with the colours that the state calls for: hidden in the background colour, disabled or
// covered 55 % darker (a fill equal to the background excepted).
void SpecialDrawBox(int x1, int y1, int x2, int y2, int width, int colour, int fill, int state);
void SpecialDrawRBox(int x1, int y1, int x2, int y2, int radius, int colour, int fill, int state);
void SpecialDrawCircle(int x, int y, int radius, int width, int colour, int fill, int state);
void SpecialDrawLine(int x1, int y1, int x2, int y2, int width, int colour, int state);
void SpecialDrawTriangle(int x0, int y0, int x1, int y1, int x2, int y2, int colour, int fill, int state);
// Lines split at "~", at most 10, centred as a block around y.
void SpecialPrintString(int x, int y, Justification justification, int fc, int bc, std::string_view text, int state);
// `width` nested frames, the top and left in one colour, the bottom and right in the other.
void DrawBorder(int x1, int y1, int x2, int y2, int width, int top_left, int bottom_right, int state);
// A raised or pressed key in `colour`.
void DrawBasicButton(int x1, int y1, int x2, int y2, int border, bool up, int colour, int state);

// The drawing of DrawControl, by the control's type; the control's font is current.
void DrawControlByType(int ref);
void DrawGauge(int ref);
void DrawBarGauge(int ref);
void DrawSlider(int ref);

// The counted string of a LISTBOX item as text; empty outside the list.
std::string_view ListBoxGetItem(int ref, int item);

} // namespace fw
