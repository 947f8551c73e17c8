/*
 * Finds out which chip, Kestrel version and board a UF2 file is for, and acts on the answer in two
 * commands. ParseUf2File checks the start of the file, takes chip and version from its blocks,
 * turns to the file name for what they don't tell, and asks the catalogue for a board. ShowUf2Info
 * reports this and offers to select that board. UpdateFirmwareFromUf2 plays a firmware update on
 * the simulated board: slots and library, banner, board, then AUTORUN. Both ask for the file
 * through AskForUf2, which remembers the folder.
 */
#include "host/bridge/deploy/uf2_files.h"

#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/bridge/board_choice.h"
#include "host/bridge/frontend.h"
#include "host/devices/models/board_catalogue.h"
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/storage/slots.h"
#include "host/toolkit/dialogs.h"
#include "host/toolkit/feature.h"
#include "platform/files.h"

#include <cstring>
#include <filesystem>

namespace host {
namespace {

namespace fs = std::filesystem;

// The searches step through the file in blocks of this size and leave out an incomplete one at the
// end.
constexpr size_t kBlockSize = 512;
constexpr size_t kMaxFileSize = 64 * 1024 * 1024;
constexpr uint32_t kStartMagic1 = 0x0A324655;
constexpr uint32_t kStartMagic2 = 0x9E5D5157;
constexpr uint32_t kFamilyIdPresent = 0x2000;
constexpr uint32_t kRp2040Family = 0xE48BFF56;
constexpr uint32_t kFirstRp2350Family = 0xE48BFF57;
constexpr uint32_t kLastRp2350Family = 0xE48BFF5A;
constexpr size_t kDataOffset = 32;
// The number of starting places tried in each block. VersionInData takes 8 bytes more, 256 in all,
// so that a version starting at the last place, 247, still fits.
constexpr size_t kVersionSearch = 248;
constexpr std::string_view kPatterns = "UF2 firmware (*.uf2)|*.uf2|All files (*.*)|*.*";
constexpr std::string_view kInfoTitle = "Quillon - Load UF2";

// Copied with memcpy because the bytes may not be aligned for a uint32_t. There is no bounds
// check: the caller makes sure that four bytes follow the offset.
uint32_t Word(std::string_view bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value; // little-endian, as the PC is
}

std::string ChipOf(std::string_view file)
{
    for (size_t block = 0; block + kBlockSize <= file.size(); block += kBlockSize) {
        // The word at 28 is a family id only when this flag is set; without it the UF2 format
        // gives that word another meaning, so the block is passed over.
        if (!(Word(file, block + 8) & kFamilyIdPresent))
            continue;
        // The first block with a family id decides. An id of neither chip gives an empty answer
        // without looking further, and ParseUf2File may then go by the file name.
        const uint32_t family = Word(file, block + 28);
        if (family == kRp2040Family)
            return "RP2040";
        if (family >= kFirstRp2350Family && family <= kLastRp2350Family)
            return "RP2350";
        return "";
    }
    return "";
}

// "V" and seven characters d.dd.dd, the first digit 5 to 9.
bool IsVersionAt(std::string_view text, size_t j)
{
    // The digits are looked up only after the length test in the condition below has passed, so
    // the index stays inside the text. In V6.00.02 the dots are at 2 and 5, and the digits at 3,
    // 4, 6 and 7.
    const auto digit = [&](size_t k) { return common::IsDigit(text[j + k]); };
    return j + 8 <= text.size() && text[j] == 'V' && text[j + 1] >= '5' && text[j + 1] <= '9' && text[j + 2] == '.' &&
           text[j + 5] == '.' && digit(3) && digit(4) && digit(6) && digit(7);
}

std::string VersionInData(std::string_view file)
{
    for (size_t block = 0; block + kBlockSize <= file.size(); block += kBlockSize) {
        const std::string_view data = file.substr(block + kDataOffset, kVersionSearch + 8);
        for (size_t j = 0; j < kVersionSearch; ++j) {
            if (IsVersionAt(data, j))
                return std::string(data.substr(j + 1, 7));
        }
    }
    return "";
}

// Only the dots are looked at: names are written by people.
std::string VersionInName(std::string_view name)
{
    // The name must be in capitals already, as ParseUf2File makes it. V6.XX.YY is accepted here
    // and gives 6.XX.YY, which IsVersionAt would refuse.
    for (size_t j = 0; j + 8 <= name.size(); ++j) {
        if (name[j] == 'V' && std::string_view("56789").find(name[j + 1]) != std::string_view::npos &&
            name[j + 2] == '.' && name[j + 5] == '.')
            return std::string(name.substr(j + 1, 7));
    }
    return "";
}

std::string SelectedEdition()
{
    return g_BoardCatalogue.selected >= 0 ? g_BoardCatalogue.boards[g_BoardCatalogue.selected].name : "";
}

bool IsSelected(int board)
{
    // The index must be valid; both callers rule out a negative board first.
    return common::EqualsIgnoringCase(g_BoardCatalogue.boards[board].name, SelectedEdition());
}

std::optional<std::string> AskForUf2(std::string_view title)
{
    const std::optional<std::string> path = ui::AskOpenFile(title, g_LastPcFolder, kPatterns);
    // A cancelled dialog leaves the remembered folder as it was.
    if (path)
        g_LastPcFolder = fs::path(*path).parent_path().string();
    return path;
}

void BindSettings(ui::Settings& settings)
{
    // The banner is saved as well, so what an update sets is still known in the next session.
    settings.Group("Options").Bind("PcFolder", g_LastPcFolder).Bind("Firmware", g_FirmwareBanner);
}

void Start()
{
    ui::OnCommand(ui::Command::LoadUf2, ShowUf2Info);
}

const ui::Feature kFeature({.settings = BindSettings, .start = Start});

} // namespace

std::optional<Uf2Firmware> ParseUf2File(const std::string& path)
{
    std::error_code error;
    // The size is asked first, so that a huge file picked by mistake is not read into memory.
    const auto size = fs::file_size(path, error);
    if (error || size < kBlockSize || size > kMaxFileSize)
        return std::nullopt;
    const std::optional<std::string> file = platform::ReadFile(path);
    // The length is tested again on what was really read, because the Word calls after it need
    // those bytes.
    if (!file || file->size() < kBlockSize || Word(*file, 0) != kStartMagic1 || Word(*file, 4) != kStartMagic2)
        return std::nullopt;

    Uf2Firmware firmware;
    firmware.chip = ChipOf(*file);
    firmware.version = VersionInData(*file);
    const std::string name = common::UpperCase(fs::path(path).stem().string());
    if (firmware.version.empty())
        firmware.version = VersionInName(name);
    // The name is a fallback: a chip found in the blocks is not overruled.
    if (firmware.chip.empty() && name.find("2350") != std::string::npos)
        firmware.chip = "RP2350";
    // The version is taken out so that its digits play no part in finding the board: ZEDU_V6.00.02
    // becomes ZEDU_. If the data holds another version than the name, nothing matches and the name
    // goes in whole.
    const std::string key =
        firmware.version.empty() ? name : common::ReplaceAll(name, "V" + firmware.version, "");
    firmware.board = FindBoardForFirmwareName(key, firmware.chip);
    return firmware;
}

void ShowUf2Info()
{
    const std::optional<std::string> path = AskForUf2("Load UF2 (information only): which firmware is it?");
    if (!path)
        return;
    const std::string file_name = fs::path(*path).filename().string();
    const std::optional<Uf2Firmware> firmware = ParseUf2File(*path);
    if (!firmware) {
        ShowMessageDialog(kInfoTitle, file_name + " is not a UF2 firmware file.");
        return;
    }
    std::string text = file_name + "\n\n" +
                       (firmware->version.empty() ? "Kestrel version: not found\n"
                                                  : "Kestrel version: " + firmware->version + "\n");
    if (!firmware->chip.empty())
        text += "Chip: " + firmware->chip + "\n";
    // This case must come first, since the others use the board as an index.
    if (firmware->board < 0) {
        ShowMessageDialog(kInfoTitle, text + "Board: none of Quillon's boards fits this file (see "
                                             "commands/hardware.lst)");
    } else if (IsSelected(firmware->board)) {
        ShowMessageDialog(kInfoTitle, text + "Board: " + g_BoardCatalogue.boards[firmware->board].name +
                                          " (Quillon is set to it already)");
    } else {
        const std::string board = g_BoardCatalogue.boards[firmware->board].name;
        if (ShowMessageDialog(kInfoTitle,
                              text + "Board: " + board + "\n\nQuillon is set to " + SelectedEdition() +
                                  ". Change it to " + board + "?",
                              DialogButtons::YesNo) == DialogAnswer::Yes)
            SelectBoardByIndex(firmware->board);
    }
    if (!firmware->version.empty())
        SetStatusText(file_name + ": Kestrel V" + firmware->version);
}

void UpdateFirmwareFromUf2()
{
    const std::optional<std::string> path = AskForUf2("Copy a UF2 file to the RPI-RP2 drive");
    if (!path)
        return;
    const std::string file_name = fs::path(*path).filename().string();
    const std::optional<std::string> head = platform::ReadFile(*path);
    // Less is asked than in ParseUf2File: the first magic word is enough. The result of the parse
    // can therefore be empty, and each use of it below tests for that.
    if (!head || head->size() < kBlockSize || Word(*head, 0) != kStartMagic1) {
        ShowMessageDialog("Quillon", file_name + " is not a UF2 firmware file.");
        return;
    }
    const std::string name = fs::path(*path).stem().string();
    if (ShowMessageDialog("Quillon",
                          "A real firmware update erases the programs in the flash slots and the library.\n\nErase "
                          "them in the simulation too?",
                          DialogButtons::YesNo) == DialogAnswer::Yes) {
        EraseAllFlashSlots();
        // The text is emptied before the file is written, so that the library on disk becomes
        // empty too. The update goes on whether the answer was Yes or No.
        g_LibraryText.clear();
        WriteLibraryFile();
    }
    const std::optional<Uf2Firmware> firmware = ParseUf2File(*path);
    // zedu.uf2 with version 6.00.02 gives "Corvalis Kestrel V6.00.02 (zedu)"; where no version was
    // found, 7.00.00 takes its place.
    g_FirmwareBanner = "Corvalis Kestrel V" +
                       (firmware && !firmware->version.empty() ? firmware->version : std::string("7.00.00")) + " (" +
                       name + ")";
    AddSimulationLogLine("Firmware " + file_name + " copied to the RPI-RP2 drive");
    if (firmware && firmware->board >= 0 && !IsSelected(firmware->board)) {
        const std::string board = g_BoardCatalogue.boards[firmware->board].name;
        if (ShowMessageDialog("Quillon", file_name + " is firmware for " + board + ".\n\nSet Quillon to " + board +
                                             " too?",
                              DialogButtons::YesNo) == DialogAnswer::Yes)
            SelectBoardByIndex(firmware->board);
    }
    // Last, so that AUTORUN meets the slots as they are after the erasing and the board just
    // chosen.
    RunAutorun();
}

} // namespace host
