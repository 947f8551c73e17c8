#include "host/devices/models/board.h"

#include "common/text/split.h"
#include "firmware/editions/edition.h"

#include <algorithm>

namespace host {
namespace {

// The boards that Quillon knows, in the Hardware menu's order (commands/hardware.lst lists the same names). A board
// that a core simulates takes its traits from its edition's row; the others state their own.
struct KnownBoard {
    std::string_view name;
    std::string_view suffix; // the core's edition; empty for a board that no core simulates
    bool rp2350b = false;    // the 48-GPIO package
    // Of a board without a core:
    bool rp2350 = false;
    bool video = false;
};

constexpr KnownBoard kKnownBoards[] = {
    {"CorvalisRP2040", "zedu"},
    {"CorvalisRP2350", "rp2350"},
    {.name = "CorvalisRP2350B (Tidewell)", .suffix = "rp2350", .rp2350b = true},
    {"NetwrenRP2040", "web"},
    {"NetwrenRP2350", "webrp2350"},
    {"Joy*Brick (RP2040)", ""},
    {"Slatewise (RP2040)", ""},
    {.name = "Slatewise (RP2350)", .suffix = "", .rp2350 = true},
    {.name = "Arcadia VGA (RP2040)", .suffix = "", .video = true},
    {"CorvalisRP2040USB", "picousb"},
    {"CorvalisRP2040VGA", "vga"},
    {"CorvalisRP2040VGAUSB", "vgausb"},
    {"CorvalisRP2350USB", "picousbrp2350"},
    {"CorvalisRP2350VGA", "vgarp2350"},
    {"CorvalisRP2350VGAUSB", "vgausbrp2350"},
    {"CorvalisHDMI", "hdmi"},
    {"CorvalisHDMIUSB", "hdmiusb"},
};

// The check compares the suffixes rather than FindEdition's pointer with null: with -fsanitize=undefined, GCC cannot
// fold a comparison of an element's address, and the sanitize preset would not compile.
static_assert(std::ranges::all_of(kKnownBoards, [](const KnownBoard& board) {
    return board.suffix.empty() || std::ranges::any_of(fw::kEditions, [&](const fw::Edition& edition) {
        return edition.suffix == board.suffix;
    });
}), "a board names an edition that the editions' table lacks");

constexpr BoardGeometry kStandardGeometry{459, 22, 178, 28, 21.9, 47, 82.75};
constexpr BoardGeometry kLargePackageGeometry{640, 17, 177, 26.7, 23, 41, 30};

std::string UpperWithoutBlanks(std::string_view text)
{
    return common::UpperCase(common::ReplaceAll(text, " ", ""));
}

} // namespace

Board g_Board = DescribeBoard("CorvalisRP2040");

Board DescribeBoard(std::string_view name)
{
    Board board;
    board.name = name;
    const auto known = std::ranges::find(kKnownBoards, name, &KnownBoard::name);
    if (known == std::end(kKnownBoards))
        return board;
    if (const fw::Edition* edition = fw::FindEdition(known->suffix)) {
        board.core_suffix = edition->suffix;
        board.network = edition->has_network;
        board.hdmi = edition->has_hdmi;
        board.video = edition->has_video;
        board.usb = edition->has_usb_host;
        board.rp2350 = edition->is_rp2350;
    } else {
        board.video = known->video;
        board.rp2350 = known->rp2350;
    }
    board.rp2350b = known->rp2350b;
    if (board.rp2350b) {
        board.highest_gp = kGpPinCount - 1;
        board.led_pin = 23;
    }
    return board;
}

Board DescribeFirmwareName(std::string_view name)
{
    const std::string upper = UpperWithoutBlanks(name);
    const auto has = [&](std::string_view part) { return upper.find(part) != std::string::npos; };

    Board board;
    board.name = name;
    board.network = has("NETWREN");
    board.hdmi = has("HDMI");
    board.video = board.hdmi || has("VGA");
    board.usb = has("USB");
    board.rp2350 = has("2350") || board.hdmi; // only the RP2350 can drive HDMI, so those names leave the chip out
    return board;
}

std::vector<std::string_view> GetKnownBoardNames()
{
    std::vector<std::string_view> names;
    for (const KnownBoard& board : kKnownBoards)
        names.push_back(board.name);
    return names;
}

const BoardGeometry& GetBoardGeometry()
{
    return g_Board.rp2350b ? kLargePackageGeometry : kStandardGeometry;
}

bool IsLcdPanelFirmware()
{
    return !g_Board.core_suffix.empty() && !g_Board.video;
}

bool IsRp2350Edition()
{
    return !g_Board.core_suffix.empty() && g_Board.rp2350;
}

std::string GetCoreFlashFileName()
{
    return "flash_" + g_Board.core_suffix + (g_Board.rp2350b ? "b.bin" : ".bin");
}

std::string NormaliseHandheldBoardName(std::string_view text)
{
    std::string name = UpperWithoutBlanks(text);
    std::erase(name, '"');
    if (name == "JOY*BRICK" || name == "JOYBRICK")
        return "Joy*Brick";
    return name == "SLATEWISE" ? "Slatewise" : "";
}

} // namespace host
