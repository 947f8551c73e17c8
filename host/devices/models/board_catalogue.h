// The boards that the user can choose from: commands/hardware.lst, completed from a built-in list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr size_t kMaxBoards = 64;

struct CatalogueBoard {
    std::string name;
    std::vector<std::string> keyword_files; // none: listed, but not implemented

    bool IsAvailable() const { return !keyword_files.empty(); }
};

struct BoardCatalogue {
    std::vector<CatalogueBoard> boards;
    bool file_is_older = false; // the built-in list had to fill in
    int selected = -1;

    // The index of the board with this name in any letter case, or -1.
    int Find(std::string_view name) const;
};

inline BoardCatalogue g_BoardCatalogue;

BoardCatalogue ParseBoardCatalogue(std::string_view hardware_list);
void ReadBoardCatalogue();

// Makes the board current and loads its keywords, without touching a window. Returns the text for the status bar.
std::string MakeBoardCurrent(std::string_view name);

// The available board that runs the firmware with this name, or -1. An empty `chip` is worked out from the name.
int FindBoardForFirmwareName(std::string_view firmware_name, std::string_view chip = {});

// Why a real board that gave this answer to PRINT KX.DEVICE$ is not the chosen board. Empty when it is.
std::string DescribeBoardMismatch(std::string_view device_answer);

} // namespace host
