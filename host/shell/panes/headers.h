// The panes' title bars, which are drawn, and what a click on each does.
#pragma once

#include "host/toolkit/gadgets.h"

namespace host {

inline constexpr ui::Canvas kPinsHeader{546};
inline constexpr ui::Canvas kVariablesHeader{547};
inline constexpr ui::Canvas kBoardHeader{548};
inline constexpr ui::Canvas kRightPaneHeader{557};
inline constexpr ui::Canvas kCodePaneHeader{560};
inline constexpr ui::Canvas kZeduWindowHeader{563};
inline constexpr ui::Canvas kWatchHeader{565};

ui::Item CreateCodePaneHeader();
ui::Item CreateRightPaneHeader();
ui::Item CreateZeduWindowHeader();
ui::Item CreateSectionHeader(ui::Canvas header);

void RedrawPaneHeaders();

ui::Font HeaderFont();

// "blink.bas", or "untitled", with " *" while it is modified.
std::string ProgramTitle();

} // namespace host
