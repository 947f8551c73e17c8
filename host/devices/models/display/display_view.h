// What the Display window shows of the screen: one panel zoomed, reduced to the video mode's colours and dimmed by
// the backlight, or the panels on chip-select pins side by side under their labels. Both are plain pictures, so
// that they can be checked without a window.
#pragma once

#include "host/devices/models/display/picture.h"

namespace host {

// The strip's layout, in picture pixels.
inline constexpr int kPanelGap = 8;
inline constexpr int kPanelLabelHeight = 18;
inline constexpr int kWidestPanelStrip = 1400;

// The zoom that keeps `count` panels within the widest strip.
int StripZoom(int count, int width, int zoom);

// The screen at 1:1, as the one-panel view shows it before it is enlarged.
Picture BuildPanelView();

// The panels at g_DisplayState.Zoom, each under its label.
Picture BuildPanelStrip();

// A point on the window's picture, in its pixels. With panels it is moved into the mouse's or the touch's panel, and
// is false outside that panel. The zoom is not taken out.
bool MapDisplayPointToPanel(int& x, int& y);
bool MapDisplayPointToTouchPanel(int& x, int& y);

} // namespace host
