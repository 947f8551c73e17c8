// The panes' title bars, which are drawn, and what a click on each does.
#pragma once

#include "host/toolkit/gadgets.h"

namespace host {

inline constexpr ui::Canvas kPinsHeader{ui::HostWindowId::Main, 546};
inline constexpr ui::Canvas kVariablesHeader{ui::HostWindowId::Main, 547};
inline constexpr ui::Canvas kBoardHeader{ui::HostWindowId::Main, 548};
inline constexpr ui::Canvas kRightPaneHeader{ui::HostWindowId::Main, 557};
inline constexpr ui::Canvas kCodePaneHeader{ui::HostWindowId::Main, 560};
inline constexpr ui::Canvas kZeduWindowHeader{ui::HostWindowId::Zedu, 563};
inline constexpr ui::Canvas kWatchHeader{ui::HostWindowId::Main, 565};

ui::Item CreateCodePaneHeader();
ui::Item CreateRightPaneHeader();
ui::Item CreateZeduWindowHeader();
ui::Item CreateSectionHeader(ui::Canvas header);

void RedrawPaneHeaders();

ui::Font HeaderFont();

// "blink.bas", or "untitled", with " *" while it is modified.
std::string ProgramTitle();

} // namespace host
