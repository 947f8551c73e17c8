/*
 * Keeps the fixed facts about the display types in one constant table, with the type number itself
 * as the index. DetailsOf picks a row by that number, and display_details shows the same rows to
 * code that walks the list. A second, short table holds the offsets for controllers whose memory
 * is larger than their glass, and WindowOffset searches it by type. The tables are constant, so
 * the lookups need no set-up call. OrientationName and WindowOffset take the stored orientation
 * code, which for two types is turned against the one the user gave.
 */
#include "firmware/graphics/panels/panel_table.h"

namespace fw {
namespace {

constexpr uint32_t kMHz = 1'000'000;

// Fields left out of a row are zero or false. That matters for the width: rows 52 and 53 have a
// name but no size, and InitDisplaySSD goes no further when it finds a width of 0.
constexpr DisplayDetail kRows[] = {
    {kSdCardSpeed, "", 12 * kMHz},
    {kSdCardSlowSpeed, "", 12 * kMHz},
    {kSSD1306I2C, "SSD1306I2C", 400, 128, 64, 1, true},
    {kSSD1306I2C32, "SSD1306I2C32", 400, 128, 32, 1, true},
    {kILI9163, "ILI9163", 25 * kMHz, 128, 128, 16},
    {kILI9341, "ILI9341", 63 * kMHz, 320, 240, 16},
    {kST7735, "ST7735", 25 * kMHz, 160, 128, 16},
    {kST7735S, "ST7735S", 25 * kMHz, 160, 80, 16},
    {kSSD1331, "SSD1331", 25 * kMHz, 96, 64, 16},
    {kST7789, "ST7789", 25 * kMHz, 240, 240, 16},
    {kILI9481, "ILI9481", 25 * kMHz, 480, 320, 16},
    {kILI9488, "ILI9488", 25 * kMHz, 480, 320, 16},
    {kILI9488P, "ILI9488P", 25 * kMHz, 320, 320, 16},
    {kST7789_135, "ST7789_135", 25 * kMHz, 240, 135, 16},
    {kST7789_320, "ST7789_320", 63 * kMHz, 320, 240, 16},
    {kILI9488W, "ILI9488W", 25 * kMHz, 480, 320, 16},
    {kST7796S, "ST7796S", 50 * kMHz, 480, 320, 16},
    {kST7796SP, "ST7796SP", 50 * kMHz, 320, 320, 16},
    {kST7735S_W, "ST7735S_W", 25 * kMHz, 128, 128, 16},
    {kGC9A01, "GC9A01", 25 * kMHz, 240, 240, 16},
    {kILI9481IPS, "ILI9481IPS", 12 * kMHz, 480, 320, 16},
    {kST7365P, "ST7365P", 50 * kMHz, 320, 320, 16},
    {kN5110, "N5110", 4 * kMHz, 84, 48, 1, true},
    {kSSD1306SPI, "SSD1306SPI", 25 * kMHz, 128, 64, 1, true},
    {kST7920, "ST7920", 600'000, 128, 64, 1, true, true, true},
    {kTouchSpeed, "", 300'000},
    {kPanelReadSpeed, "SPIReadSpeed", 12 * kMHz},
    {kPanelSlowReadSpeed, "ST7789RSpeed", 6 * kMHz},
    {kSlowTouchSpeed, "", 120'000},
    {kUserDisplay, "User"},
    {kMode1, "MODE1"},
    {kMode2, "MODE2"},
    {kMode3, "MODE3"},
    {kMode4, "MODE4"},
    {kMode5, "MODE5"},
    {kMode6, "MODE6"},
    {kMode7, "MODE7"},
    {kSSD1963_4, "SSD1963_4", 0, 480, 272},
    {kSSD1963_5, "SSD1963_5", 0, 800, 480},
    {kSSD1963_5A, "SSD1963_5A", 0, 800, 480},
    {kSSD1963_7, "SSD1963_7", 0, 800, 480},
    {kSSD1963_7A, "SSD1963_7A", 0, 800, 480},
    {kSSD1963_8, "SSD1963_8", 0, 800, 480},
    {kILI9341_8, "ILI9341_8", 0, 320, 240},
    {kSSD1963_4_16, "SSD1963_4_16", 0, 480, 272},
    {kSSD1963_5_16, "SSD1963_5_16", 0, 800, 480},
    {kSSD1963_5A_16, "SSD1963_5A_16", 0, 800, 480},
    {kSSD1963_7_16, "SSD1963_7_16", 0, 800, 480},
    {kSSD1963_7A_16, "SSD1963_7A_16", 0, 800, 480},
    {kSSD1963_8_16, "SSD1963_8_16", 0, 800, 480},
    {kILI9341_16, "ILI9341_16", 0, 320, 240},
    {kIPS_4_16, "IPS_4_16", 0, 800, 480},
    {kSSD1963_5E_16, "SSD1963_5E_16"},
    {kSSD1963_7E_16, "SSD1963_7E_16"},
    {kILI9486_16, "ILI9486_16", 0, 480, 320},
    {kVirtualC, "VIRTUAL_C", 0, 320, 240},
    {kVirtualM, "VIRTUAL_M", 0, 640, 480},
    {kCodecCommandSpeed, "VS1053slow", 200'000},
    {kCodecDataSpeed, "VS1053fast", 4 * kMHz},
    // For these "bits" is the pixel repeat of the scan-out.
    {kVga222_640, "VGA222_640", 0, 640, 480, 1},
    {kVga222_320, "VGA222_320", 0, 320, 240, 2},
    {kVga222_720, "VGA222_720", 0, 720, 400, 1},
    {kVga222_360, "VGA222_500", 0, 360, 200, 2},
    {63, "Dummy"}, {64, "Dummy"}, {65, "Dummy"}, {66, "Dummy"}, {67, "Dummy"}, {68, "Dummy"}, {69, "Dummy"},
    {70, "Dummy"}, {71, "Dummy"}, {72, "Dummy"}, {73, "Dummy"}, {74, "Dummy"}, {75, "Dummy"}, {76, "Dummy"},
    {77, "Dummy"}, {78, "Dummy"}, {79, "Dummy"},
    // Drawn into memory one RGB332 byte a pixel, and sent to the panel from there.
    {kST7796SPBUFF, "ST7796SPBUFF", 60 * kMHz, 320, 320, 16, true},
    {kST7365PBUFF, "ST7365PBUFF", 50 * kMHz, 320, 320, 16, true},
    {kILI9341BUFF, "ILI9341BUFF", 50 * kMHz, 320, 240, 16, true},
    {kST7796SBUFF, "ST7796SBUFF", 60 * kMHz, 480, 320, 16, true},
    {kILI9488BUFF, "ILI9488BUFF", 45 * kMHz, 480, 320, 16, true},
    {kILI9488PBUFF, "ILI9488PBUFF", 45 * kMHz, 320, 320, 16, true},
    {kILI9488WBUFF, "ILI9488WBUFF", 45 * kMHz, 480, 320, 16, true},
    {kST7789_320BUFF, "ST7789_320BUFF", 50 * kMHz, 320, 240, 16, true},
    // Drawn at 400 x 240 and doubled each way onto the panel. The rows between repeat their neighbours.
    {kSSD1963_5_12BUFF, "SSD1963_5_12BUFF", 0, 400, 240, 16, true},
    {89, "SSD1963_5_12BUFF"},
    {kSSD1963_7_12BUFF, "SSD1963_7_12BUFF", 0, 400, 240, 16, true},
    {91, "SSD1963_7_12BUFF"},
    {kSSD1963_5_16BUFF, "SSD1963_5_16BUFF", 0, 400, 240, 16, true},
    {93, "SSD1963_5_16BUFF"},
    {kSSD1963_7_16BUFF, "SSD1963_7_16BUFF", 0, 400, 240, 16, true},
    {95, "SSD1963_7_16BUFF"},
    {kSSD1963_5_BUFF, "SSD1963_5_BUFF", 0, 400, 240, 16, true},
    {97, "SSD1963_5_BUFF"},
    {98, "SSD1963_7_BUFF"},
    {kSSD1963_7_BUFF, "SSD1963_7_BUFF", 0, 400, 240, 16, true},
};
// The lambda must take the row by reference, because its address gives the index. A row that is
// inserted, dropped or swapped stops the build here, which is why unused numbers such as 63 to 79
// still need a filler row.
static_assert(std::ranges::all_of(kRows, [](const DisplayDetail& row) { return row.ref == &row - kRows; }));

// By stored orientation, 0 standing for 4.
struct GlassPosition {
    DisplayType type;
    Point offsets[4];
};

// An offset is the unused margin before the glass. For kST7789_135, 52 + 135 + 53 makes 240 and 40
// + 240 + 40 makes 320, so turning the picture by 180 degrees changes the margin from 52 to 53. A
// type without a row here starts at 0, 0.
constexpr GlassPosition kGlassPositions[] = {
    {kST7735S, {{26, 1}, {1, 26}, {26, 1}, {1, 26}}},
    {kST7789, {{0, 0}, {80, 0}, {0, 80}, {0, 0}}},
    {kST7789_135, {{52, 40}, {40, 52}, {53, 40}, {40, 53}}},
    {kST7735S_W, {{2, 1}, {3, 2}, {2, 3}, {1, 2}}},
};

} // namespace

// Initialised at compile time, so initialisers of static objects in other files can already read
// it.
constinit const std::span<const DisplayDetail> display_details = kRows;

const DisplayDetail& DetailsOf(int type)
{
    // The cast turns a negative number into a huge one, so a single comparison catches both ends:
    // -1 and 100 both give row 0.
    return kRows[static_cast<size_t>(type) < std::size(kRows) ? type : 0];
}

const char* OrientationName(int type, int stored_orientation)
{
    static constexpr const char* OrientList[] = {"LANDSCAPE", "PORTRAIT", "RLANDSCAPE", "RPORTRAIT"};
    // The mask wraps the index into 0 to 3. For a turned type, stored 3 gives (3 + 2 - 1) & 3 = 0,
    // LANDSCAPE, and stored 0 gives 1, PORTRAIT. For the others, 4 gives 3, RPORTRAIT.
    return OrientList[(stored_orientation + (StoresTurnedOrientation(type) ? 2 : 0) - 1) & 3];
}

Point WindowOffset(int type, int stored_orientation)
{
    const auto* row = std::ranges::find(kGlassPositions, type, &GlassPosition::type);
    // The mask brings code 4 to entry 0, so 0 and 4 find the same offset.
    return row == std::end(kGlassPositions) ? Point{0, 0} : row->offsets[stored_orientation & 3];
}

} // namespace fw
