// The SPI colour panels as the host sees them: every controller, turned every way, shows the same picture from its
// top-left corner, and the panels that can be read give PIXEL( ) their own pixels back.
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"

#include <string>
#include <utility>

namespace test {
namespace {

struct Panel {
    const char* name;
    int width; // in landscape
    int height;
    int depth = 0xFFFFFF;            // the bits of each channel that the panel keeps
    const char* read_back = nullptr; // what PIXEL( ) gives of the four corners, on a panel that can be read
};

constexpr int k18Bits = 0xFCFCFC;
constexpr const char* kSixBitsEach = "FC0000 FC00 FC FCFCFC\n";
constexpr const char* kRgb565 = "F80000 FC00 F8 F8FCF8\n";

constexpr Panel kPanels[] = {
    {"ILI9163", 128, 128},
    {"ILI9341", 320, 240, 0xFFFFFF, kSixBitsEach},
    {"ST7735", 160, 128},
    {"ST7735S", 160, 80},
    {"ST7789", 240, 240},
    {"ILI9488", 480, 320, k18Bits, kSixBitsEach},
    {"ILI9488P", 320, 320, k18Bits, kSixBitsEach},
    {"ST7789_135", 240, 135},
    {"ST7789_320", 320, 240, 0xFFFFFF, kSixBitsEach},
    {"ST7796S", 480, 320, 0xFFFFFF, kRgb565},
    {"ST7796SP", 320, 320, 0xFFFFFF, kRgb565},
    {"ST7735S_W", 128, 128},
    {"GC9A01", 240, 240},
    {"ILI9481IPS", 480, 320, k18Bits},
    {"ST7365P", 320, 320, 0xFFFFFF, kSixBitsEach},
};

constexpr const char* kOrientations[] = {"LANDSCAPE", "PORTRAIT", "RLANDSCAPE", "RPORTRAIT"};

// A colour in each corner, each a little square, so that a shifted, turned or mirrored picture shows.
constexpr const char* kTestPicture = R"(CLS
BOX 0, 0, 4, 3, 1, RGB(RED), RGB(RED)
BOX KX.HRES - 4, 0, 4, 3, 1, RGB(GREEN), RGB(GREEN)
BOX 0, KX.VRES - 3, 4, 3, 1, RGB(BLUE), RGB(BLUE)
PIXEL KX.HRES - 1, KX.VRES - 1, RGB(WHITE))";

constexpr const char* kReadBack =
    R"(PRINT HEX$(PIXEL(0, 0)); " "; HEX$(PIXEL(KX.HRES - 1, 0)); " "; HEX$(PIXEL(0, KX.VRES - 1)); " ";
PRINT HEX$(PIXEL(KX.HRES - 1, KX.VRES - 1)))";

class Panels : public testing::TestWithParam<Panel> {};

INSTANTIATE_TEST_SUITE_P(Spi, Panels, testing::ValuesIn(kPanels), [](const auto& info) { return info.param.name; });

TEST_P(Panels, ShowTheSamePictureInEveryOrientation)
{
    const Panel panel = GetParam();
    CoreDriver core;
    core.Configure({"OPTION SYSTEM SPI GP18, GP19, GP16"});
    for (const char* orientation : kOrientations) {
        SCOPED_TRACE(orientation);
        core.Configure({"OPTION LCDPANEL " + std::string(panel.name) + ", " + orientation + ", GP15, GP14, GP13"});
        EXPECT_EQ(core.Run(kTestPicture), "");
        if (panel.read_back) {
            EXPECT_EQ(core.Run(kReadBack), panel.read_back);
        }

        const Frame frame = core.FetchFrame();
        const bool portrait = std::string_view(orientation).ends_with("PORTRAIT");
        ASSERT_EQ(frame.width, portrait ? panel.height : panel.width);
        ASSERT_EQ(frame.height, portrait ? panel.width : panel.height);
        EXPECT_EQ(frame.At(0, 0), 0xFF0000u & panel.depth);
        EXPECT_EQ(frame.At(3, 2), 0xFF0000u & panel.depth);
        EXPECT_EQ(frame.At(4, 0), 0u);
        EXPECT_EQ(frame.At(0, 3), 0u);
        EXPECT_EQ(frame.At(frame.width - 4, 0), 0x00FF00u & panel.depth);
        EXPECT_EQ(frame.At(frame.width - 5, 0), 0u);
        EXPECT_EQ(frame.At(0, frame.height - 3), 0x0000FFu & panel.depth);
        EXPECT_EQ(frame.At(0, frame.height - 4), 0u);
        EXPECT_EQ(frame.At(frame.width - 1, frame.height - 1), 0xFFFFFFu & panel.depth);
        EXPECT_EQ(frame.At(frame.width - 2, frame.height - 1), 0u);
        core.Configure({"OPTION LCDPANEL DISABLE"});
    }
}

// A name that no kind of panel claims is refused as a panel name, or for its count when the line has no panel's shape,
// and leaves the core without a display.
TEST(Panels, AnUnknownNameIsRefused)
{
    CoreDriver core;
    const std::pair<const char*, const char*> kLines[] = {
        {"OPTION LCDPANEL NOPANEL, LANDSCAPE", "Error : Invalid display type\n"},
        {"OPTION LCDPANEL NOPANEL, L, 8", "Error : Invalid display type\n"},
        {"OPTION LCDPANEL NOPANEL", "Error : Argument count\n"},
        {"OPTION LCDPANEL NOPANEL, L, 8, 9", "Error : Argument count\n"},
    };
    for (const auto& [line, answer] : kLines)
        EXPECT_EQ(core.Type(line), answer) << line;
    EXPECT_EQ(core.Type("PRINT KX.INFO(LCDPANEL)"), "\n");
}

// The characters in each text row of a picture of the display console, whose cells are 8 x 12.
std::vector<int> CellsPerRow(const Frame& frame)
{
    std::vector<int> rows;
    for (int top = 0; top + 12 <= frame.height; top += 12) {
        int cells = 0;
        for (int left = 0; left + 8 <= frame.width; left += 8) {
            bool lit = false;
            for (int y = top; y < top + 12; ++y)
                for (int x = left; x < left + 8; ++x)
                    lit |= frame.At(x, y) != 0;
            cells += lit;
        }
        rows.push_back(cells);
    }
    return rows;
}

TEST(PanelConsole, ScrollsInPortraitWithTheRowsInOrder)
{
    CoreDriver core;
    core.Configure({"OPTION SYSTEM SPI GP18, GP19, GP16", "OPTION LCDPANEL ILI9341, PORTRAIT, GP15, GP14, GP13",
                    "OPTION LCDPANEL CONSOLE"});
    core.Run("CLS : FOR i = 1 TO 40 : PRINT STRING$(i MOD 20 + 1, \"#\") : NEXT");
    const std::vector<int> rows = CellsPerRow(core.FetchFrame());
    ASSERT_EQ(rows.size(), 26u);
    // Lines 16 to 40 from the top: the panel has scrolled in its own memory, and the host undoes that.
    for (int row = 0; row < 25; ++row)
        EXPECT_EQ(rows[row], (row + 16) % 20 + 1) << row;
}

TEST(PanelConsole, TheCursorBlinksAtThePrompt)
{
    CoreDriver core;
    core.Configure({"OPTION SYSTEM SPI GP18, GP19, GP16", "OPTION LCDPANEL ILI9341, LANDSCAPE, GP15, GP14, GP13",
                    "OPTION LCDPANEL CONSOLE"});
    core.Type("PRINT \"ready\"");
    const std::vector<uint32_t> first = core.FetchFrame().pixels;
    core.Await([&] { return core.FetchFrame().pixels != first; }, "the cursor to change");
    core.Await([&] { return core.FetchFrame().pixels == first; }, "the cursor to come back");
}

TEST(PanelBus, OnlyThePanelWhoseChipSelectIsLowIsDrawn)
{
    CoreDriver core;
    core.Configure({"OPTION SYSTEM SPI GP18, GP19, GP16", "OPTION LCDPANEL ST7789, LANDSCAPE, GP15, GP14, GP13"});
    const int chip_selects[] = {20, 21};
    QLN(qln_lcd_panels)(2, chip_selects);
    EXPECT_EQ(core.Run("SETPIN GP20, DOUT : SETPIN GP21, DOUT : PIN(GP20) = 1 : PIN(GP21) = 0 : CLS RGB(RED)"), "");

    std::vector<uint32_t> pixels(240 * 240);
    const auto shown = [&](int panel) {
        EXPECT_EQ(QLN(qln_display_frame_panel)(panel, pixels.data(), int(pixels.size())), 240 * 240);
        return pixels[240 * 120 + 120];
    };
    EXPECT_EQ(shown(0), 0xFF000000u);
    EXPECT_EQ(shown(1), 0xFFFF0000u);
    EXPECT_EQ(QLN(qln_display_frame_panel)(2, pixels.data(), int(pixels.size())), 0);

    EXPECT_EQ(core.Run("SETPIN GP20, DOUT : SETPIN GP21, DOUT : PIN(GP21) = 1 : PIN(GP20) = 0 : CLS RGB(BLUE)"), "");
    EXPECT_EQ(shown(0), 0xFF0000FFu);
    EXPECT_EQ(shown(1), 0xFFFF0000u);
}

} // namespace
} // namespace test
