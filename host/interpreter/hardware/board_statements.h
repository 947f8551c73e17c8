// The statements about the simulated board as a whole. Each reads its arguments from the scan position.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace host {

// CONFIGURE LIST
void StmtConfigure();

// OPTION LIST
void StmtOptionList();

// FM, which only the firmware core has.
void StmtFm();

// OPTION RESET [board | LIST]. Also used when a hand-held board is chosen from the menu.
void ApplyOptionResetBoard(std::string_view board);

// The OPTION lines that set a hand-held board up; none for any other name.
std::span<const std::string_view> GetBoardPresetOptions(std::string_view name);

// Reads the rest of OPTION KEYBOARD or OPTION MOUSE, and returns what the core is to be set to.
std::string ParseKeyboardOptionArgument(const std::string& old_value);

// Reads a slot number: 1 to 3, or 0 after an error.
int CheckFlashSlotNumber();

// The name by which the firmware of the chosen board calls itself, e.g. "CorvalisVGA".
std::string GetPlatformName();

} // namespace host
