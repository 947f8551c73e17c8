// What the host knows of the options in each core's flash image, so that a run sends only the OPTION lines that
// change something. The functions work on the chosen board's image.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The value of an option that may be anything. An option with no entry has the firmware's default.
inline constexpr std::string_view kUnknownSetting = "?";

// As the settings file keeps them: "|image:KEY=value|image:KEY=value|". The panel of the rp2350 image is kept apart.
inline std::string g_CoreOptionMemo;
inline std::string g_CoreLcdPanelMemo;

std::string LookupBoardSetting(std::string_view key);

// An empty value removes the entry. A value must not hold "|".
void StoreBoardSetting(std::string_view key, std::string_view value);

// For a flash image that is new or erased.
void ForgetBoardSettings();

} // namespace host
