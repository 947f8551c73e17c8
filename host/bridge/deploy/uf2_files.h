// UF2 firmware files: which firmware one holds, and the simulated board's firmware update from one.
#pragma once

#include <optional>
#include <string>

namespace host {

struct Uf2Firmware {
    int board = -1;      // in the board catalogue; -1 when none fits
    std::string version; // "6.00.02"; empty when not found
    std::string chip;    // "RP2040" or "RP2350"; empty when unknown
};

// Nothing when the file is not a UF2 file.
std::optional<Uf2Firmware> ParseUf2File(const std::string& path);

// The folder where the file dialogs start; the settings key PcFolder.
inline std::string g_LastPcFolder;

// Load UF2 (information only).
void ShowUf2Info();

} // namespace host
