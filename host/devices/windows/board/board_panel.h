// The panel that shows the board. The shell puts it in the right pane or in the Zedu window.
#pragma once

#include "host/toolkit/gadgets.h"

namespace host {

inline constexpr ui::Container kBoardPanel{ui::HostWindowId::Main, 1};
inline constexpr ui::Canvas kBoardCanvas{ui::HostWindowId::Main, 15};

ui::Item CreateBoardPanel();

// After the panel has been placed. Docked, the picture keeps its size and scrolls; floating, it fills the panel.
void LayoutBoardPanel(bool docked);

// What the panel needs to show the whole picture.
int DockedBoardHeight();
int FloatingBoardHeight();

// Soon, and once for any number of calls.
void DrawBoardPanel();

// Where the pin's LED or slider lies on the canvas.
ui::Rect GetPinIndicatorBounds(int gp);

} // namespace host
