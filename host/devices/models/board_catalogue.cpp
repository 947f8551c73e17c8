/*
 * Parses the hardware list into g_BoardCatalogue, fills its gaps from a built-in table, and makes
 * a named board the current one. ReadBoardCatalogue has to run before MakeBoardCurrent, because
 * the board's index and keyword files come from the catalogue: a name looked up too early gives -1
 * and no files beyond common.txt. The last two functions match a real device's own description
 * against the catalogue and against g_Board.
 */
#include "host/devices/models/board_catalogue.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/board.h"
#include "host/devices/models/board_keywords.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/program_folders.h"
#include "platform/files.h"

namespace host {
namespace {

// Rows have the syntax of a line in the list file and go through the same parser. Each must have a
// name before its "=", since AddBuiltInBoards dereferences the parsed result without testing it.
constexpr std::string_view kBuiltInBoards[] = {
    "CorvalisRP2040 = corvalis.txt",
    "CorvalisRP2350 = corvalis.txt, rp2350.txt",
    "CorvalisRP2350B (Tidewell) = corvalis.txt, rp2350.txt",
    "NetwrenRP2040 = corvalis.txt, netwren.txt",
    "NetwrenRP2350 = corvalis.txt, netwren.txt, rp2350.txt",
    "Joy*Brick (RP2040) = corvalis.txt",
    "Slatewise (RP2040) = corvalis.txt",
    "Slatewise (RP2350) = corvalis.txt, rp2350.txt",
    "Arcadia VGA (RP2040) = corvalis.txt, vga.txt",
};

// name = file, file ; comment
std::optional<CatalogueBoard> ParseBoardLine(std::string_view line)
{
    // Trimming comes first so that an indented ";" still marks a comment line, and so that "=" at
    // position 0 means an empty name.
    line = common::Trim(line);
    const size_t equals = line.find('=');
    if (line.starts_with(';') || equals == std::string_view::npos || equals == 0)
        return std::nullopt;

    CatalogueBoard board{std::string(common::Trim(line.substr(0, equals))), {}};
    const std::string_view rest = line.substr(equals + 1);
    // Without a ";" find gives npos and substr keeps the whole rest. Empty fields and "-" are
    // dropped: "X = a.txt, -, b.txt ; note" gives two files, while "X = -" gives a board that is
    // listed but not available.
    for (const std::string& field : common::Split(rest.substr(0, rest.find(';')), ',')) {
        if (const std::string_view file = common::Trim(field); !file.empty() && file != "-")
            board.keyword_files.emplace_back(file);
    }
    return board;
}

void AddBuiltInBoards(BoardCatalogue& catalogue)
{
    // A board that the list names without files gets the built-in files in its own place, and one
    // that it lacks is appended while there is room. An entry that already has files is left
    // alone, so the list file wins. file_is_older is set only when something was really filled in.
    for (const std::string_view line : kBuiltInBoards) {
        const CatalogueBoard built_in = *ParseBoardLine(line);
        const int index = catalogue.Find(built_in.name);
        if (index >= 0 && !catalogue.boards[index].IsAvailable())
            catalogue.boards[index].keyword_files = built_in.keyword_files;
        else if (index < 0 && catalogue.boards.size() < kMaxBoards)
            catalogue.boards.push_back(built_in);
        else
            continue;
        catalogue.file_is_older = true;
    }
}

// Needs LoadBoardKeywords to have run, since it reads the flag and tables that it leaves. The
// tests go from the most basic failure to the mildest, and the first that applies gives the text.
std::string DescribeLoadedKeywords(const std::vector<std::string>& missing_files)
{
    if (GetCommandsFolder().empty())
        return "No commands folder found: every command Quillon knows is allowed";
    if (!g_BoardKeywordsLoaded)
        return "commands/common.txt is missing: every command Quillon knows is allowed";

    const std::string lead = "Hardware: " + g_Board.name;
    if (!missing_files.empty())
        return lead + " - missing file(s) in the commands folder: " + common::Join(missing_files, " ") +
               " (Quillon's built-in list is used; copy the new commands files next to Quillon)";
    if (g_BoardCatalogue.file_is_older)
        return lead + " - commands/hardware.lst is older than this Quillon, so the Netwren and RP2350 boards come "
                      "from Quillon's own list (copy the new commands files)";
    return lead + " (" + std::to_string(g_BoardCommands.size()) + " commands, " +
           std::to_string(g_BoardFunctions.size()) + " functions)";
}

} // namespace

int BoardCatalogue::Find(std::string_view name) const
{
    const auto found = std::ranges::find_if(
        boards, [&](const CatalogueBoard& board) { return common::EqualsIgnoringCase(board.name, name); });
    return found == boards.end() ? -1 : static_cast<int>(found - boards.begin());
}

BoardCatalogue ParseBoardCatalogue(std::string_view hardware_list)
{
    // Duplicate names in the list are kept, and Find then returns the first. An empty text gives
    // just the nine built-in boards, with file_is_older set.
    BoardCatalogue catalogue;
    for (const std::string& line : common::SplitLines(hardware_list)) {
        if (const std::optional<CatalogueBoard> board = ParseBoardLine(line);
            board && catalogue.boards.size() < kMaxBoards)
            catalogue.boards.push_back(*board);
    }
    AddBuiltInBoards(catalogue);
    return catalogue;
}

void ReadBoardCatalogue()
{
    const std::string folder = GetCommandsFolder();
    // A missing folder and an unreadable file both count as an empty list. The catalogue is
    // replaced as a whole, so selected is -1 again until a board is made current.
    const std::string bytes = folder.empty() ? "" : platform::ReadFile(folder + "hardware.lst").value_or("");
    g_BoardCatalogue = ParseBoardCatalogue(common::DecodeTextFile(bytes));
}

std::string MakeBoardCurrent(std::string_view name)
{
    // g_Board must change before the keywords are loaded, because the loader reads its network and
    // rp2350 traits. Of the options only the video mode returns to its default; the others carry
    // over from the previous board.
    g_Board = DescribeBoard(name);
    g_BoardOptions.video_mode = BoardOptions{}.video_mode;
    const int index = g_BoardCatalogue.selected = g_BoardCatalogue.Find(name);
    return DescribeLoadedKeywords(
        LoadBoardKeywords(index < 0 ? std::vector<std::string>{} : g_BoardCatalogue.boards[index].keyword_files));
}

int FindBoardForFirmwareName(std::string_view firmware_name, std::string_view chip)
{
    const std::string text = common::ReplaceAll(firmware_name, " ", "");
    if (text.empty())
        return -1;
    const auto has = [&](std::string_view part) { return common::ContainsIgnoringCase(text, part); };
    // A chip given by the caller overrides whatever the name says; a name without either RP2350
    // mark counts as RP2040.
    const std::string chip_name(!chip.empty() ? chip : has("2350") || has("ZEDU2") ? "RP2350" : "RP2040");
    const std::string variant = has("USB") ? "USB" : "";

    std::string name;
    // The order decides when several marks occur: a network name ignores HDMI, VGA and USB, and an
    // HDMI name leaves out the chip. For example, "Corvalis RP2350 VGA USB" becomes
    // "CorvalisRP2350VGAUSB", which must then be in the catalogue with keyword files to be found.
    if (has("NETWREN") || has("WEB"))
        name = "Netwren" + chip_name;
    else if (has("HDMI"))
        name = "CorvalisHDMI" + variant;
    else
        name = "Corvalis" + chip_name + (has("VGA") ? "VGA" : "") + variant;

    const int index = g_BoardCatalogue.Find(name);
    return index >= 0 && g_BoardCatalogue.boards[index].IsAvailable() ? index : -1;
}

std::string DescribeBoardMismatch(std::string_view device_answer)
{
    if (common::Trim(device_answer).empty())
        return "the Zedu didn't say what it is (PRINT KX.DEVICE$ gave nothing)";

    const Board real = DescribeFirmwareName(device_answer);
    // video is also true for HDMI boards, so VGA means video without hdmi.
    const auto is_vga = [](const Board& board) { return board.video && !board.hdmi; };
    std::vector<std::string> reasons;
    if (g_Board.network && !real.network)
        reasons.push_back("Quillon is set to a Netwren");
    if (g_Board.hdmi && !real.hdmi)
        reasons.push_back("Quillon is set to an HDMI board");
    if (is_vga(g_Board) && !is_vga(real))
        reasons.push_back("Quillon is set to a VGA board");
    // Applies only when the chosen board has neither network nor video. The tests are independent,
    // so a plain RP2040 choice against a network RP2350 gives two reasons, this one and the
    // chip's.
    if (!g_Board.network && !g_Board.video && (real.network || real.video))
        reasons.push_back("the Zedu runs a different firmware (" + std::string(device_answer) + ")");
    if (real.rp2350 && !g_Board.rp2350)
        reasons.push_back("the Zedu is an RP2350 but Quillon is set to RP2040");
    if (!real.rp2350 && g_Board.rp2350)
        reasons.push_back("the Zedu is an RP2040 but Quillon is set to RP2350");
    if (real.usb && !g_Board.usb)
        reasons.push_back("the Zedu has the USB keyboard firmware");
    return common::Join(reasons, "; ");
}

} // namespace host
