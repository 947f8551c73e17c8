// The desktop around the windows: monitors, the mouse, the clipboard and other programs.
#pragma once

#include "host/toolkit/geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The first is the primary one.
std::vector<Rect> Monitors();

// What the primary monitor leaves for windows beside the desktop's own panels.
Rect WorkArea();

// Whether a window whose corner is here could be reached by its title bar.
bool IsPointOnScreen(Point corner);

enum class MouseButton { Left, Right, Middle };

Point MousePosition();
bool IsMouseButtonDown(MouseButton button);

std::string ClipboardText();
void SetClipboardText(std::string_view text);

// In the user's file manager and web browser. No shell sees the text.
void OpenFolder(std::string_view path);
void OpenInBrowser(std::string_view url);

} // namespace ui
