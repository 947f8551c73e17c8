// The two panes that float over the main window: the board while it is undocked, and Command and Breakpoints.
#pragma once

#include "host/toolkit/window.h"

namespace host {

inline constexpr ui::Window kZeduWindow{ui::HostWindowId::Zedu};

// As the last session left them.
void RestoreFloatingPanes();

void SetZeduDocked(bool docked);
void LayoutZeduWindow();

// The boards, and Dock or Undock, under the header that names the board.
void ShowBoardMenu();

// For the docked board: whether its section can be seen.
bool IsFloatingPaneShown(ui::Window window);
void ShowFloatingPane(ui::Window window, bool shown);

// At their saved places, or at the usual ones where those are unknown or out of reach.
void PlaceFloatingPanes();

} // namespace host
