// What the simulated board keeps besides its program memory: three flash slots, the library in front of every
// program, and five RAM slots; and its start after a power cycle or a restart.
#pragma once

#include <array>
#include <string>

namespace host {

inline constexpr int kFlashSlots = 3;
inline constexpr int kLibrarySlot = 3;
inline constexpr int kRamSlots = 5;

// Slot 3 counts as used while there is a library.
bool IsFlashSlotInUse(int slot);

// The library's text is g_LibraryText (program_lines.h). These read it at start-up and keep its file in step:
// the file is deleted when the text is empty. False, with "Cannot write the library" raised, when that failed.
void LoadLibraryFile();
bool WriteLibraryFile();

// RAM slots 1 to 5, in memory until Quillon closes. Entry 0 stays empty.
inline std::array<std::string, kRamSlots + 1> g_RamSlots;

// Why the board starts next, as CPU RESTART ("Restart") and the watchdog ("S/W Watchdog", "H/W Watchdog") leave it,
// empty for a power-on; and why it last started, which KX.INFO(BOOT) and KX.WATCHDOG read.
inline std::string g_PendingRestartReason;
inline std::string g_BootReason = "Power On";
inline std::string g_FirmwareBanner = "Corvalis Kestrel V7.00.00";

// The board starts: the run ends, the console is cleared, the banner shown, and the autorun program queued.
void RunAutorun();

// FLASH ERASE ALL.
void EraseAllFlashSlots();
void StmtFlash();
void StmtLibrary();
void StmtRam();

} // namespace host
