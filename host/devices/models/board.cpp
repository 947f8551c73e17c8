#include "host/devices/models/board.h"

#include "common/text/split.h"

#include <algorithm>

namespace host {
namespace {

struct CoreEdition {
    std::string_view board;
    std::string_view suffix;
};

constexpr CoreEdition kCoreEditions[] = {
    {"CorvalisRP2350", "rp2350"},
    {"CorvalisRP2350B (Tidewell)", "rp2350"},
    {"CorvalisRP2350USB", "picousbrp2350"},
    {"CorvalisHDMI", "hdmi"},
    {"CorvalisHDMIUSB", "hdmiusb"},
    {"CorvalisRP2350VGA", "vgarp2350"},
    {"CorvalisRP2350VGAUSB", "vgausbrp2350"},
    {"NetwrenRP2350", "webrp2350"},
    {"CorvalisRP2040", "zedu"},
    {"CorvalisRP2040USB", "picousb"},
    {"CorvalisRP2040VGA", "vga"},
    {"CorvalisRP2040VGAUSB", "vgausb"},
    {"NetwrenRP2040", "web"},
};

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
    const std::string upper = UpperWithoutBlanks(name);
    const auto has = [&](std::string_view part) { return upper.find(part) != std::string::npos; };

    Board board;
    board.name = name;
    if (const auto* edition = std::ranges::find(kCoreEditions, name, &CoreEdition::board);
        edition != std::end(kCoreEditions))
        board.core_suffix = edition->suffix;
    board.network = has("NETWREN");
    board.hdmi = has("HDMI");
    board.video = board.hdmi || has("VGA");
    board.usb = has("USB");
    board.rp2350 = has("2350") || board.hdmi; // only the RP2350 can drive HDMI, so those names leave the chip out
    board.rp2350b = has("RP2350B");
    if (board.rp2350b) {
        board.highest_gp = kGpPinCount - 1;
        board.led_pin = 23;
    }
    return board;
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
