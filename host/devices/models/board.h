// The simulated board that the user has chosen, and everything that follows from its name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr int kGpPinCount = 48; // of the largest package

struct Board {
    std::string name;        // as the board menu shows it, e.g. "CorvalisRP2350B (Tidewell)"
    std::string core_suffix; // names the core library; empty for a board that no core simulates
    bool network = false;    // has the radio
    bool rp2350 = false;
    bool rp2350b = false; // the 48-GPIO package
    bool video = false;   // VGA or HDMI output
    bool hdmi = false;
    bool usb = false; // USB host
    int highest_gp = 29;
    int led_pin = 25;

    // The radio of a network board is wired to four GPIOs that programs cannot use.
    bool IsRadioPin(int gp) const { return network && (gp == 23 || gp == 24 || gp == 25 || gp == 29); }
};

// The traits of the board with this name, from the table of the boards that Quillon knows, and for a board that a
// core simulates from its edition's row. Any name gives a board; an unknown one has no core and no traits.
Board DescribeBoard(std::string_view name);

// What a firmware says of itself (PRINT KX.DEVICE$ on a real board): the traits that its name spells out.
Board DescribeFirmwareName(std::string_view name);

// The names of the boards that Quillon knows, in the Hardware menu's order.
std::vector<std::string_view> GetKnownBoardNames();

// Changed by SelectHardware, which also loads the board's keywords and updates the windows.
extern Board g_Board;

// Where the pins lie on the board's picture, in picture units.
struct BoardGeometry {
    double height;
    double left_column_x;
    double right_column_x;
    double first_row_y;
    double pin_pitch;
    double led_x;
    double led_y;
};

const BoardGeometry& GetBoardGeometry();

// Whether the chosen board's core drives SPI LCD panels, and whether it is an RP2350 build. False without a core.
bool IsLcdPanelFirmware();
bool IsRp2350Edition();

// "flash_rp2350.bin". The two RP2350 packages share a library but not a flash image.
std::string GetCoreFlashFileName();

// "Joy*Brick" or "Slatewise" for any spelling of those, else empty.
std::string NormaliseHandheldBoardName(std::string_view text);

} // namespace host
