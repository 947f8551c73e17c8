// Where the shell's windows stand, and Window > Reset Window Layout.
#pragma once

#include "host/devices/windows/window_place.h"

namespace host {

inline constexpr ui::Size kUsualMainWindow{1000, 660};
inline constexpr ui::Size kSmallestMainWindow{760, 480};

inline WindowPlace g_MainPlace{.size = kUsualMainWindow};
inline WindowPlace g_ConsolePlace{.size = {560, 380}};
inline WindowPlace g_ZeduPlace;
inline WindowPlace g_CommandPlace;

// For the main window and the Console, while they are still hidden.
void RestoreWindowPlaces();

void RecordWindowGeometry();
void ResetWindowLayout();

} // namespace host
