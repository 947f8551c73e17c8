// What no program can read back: the picture as it is shown, the console's echo, and the turtle's primitives.

#include "host/devices/models/display/colour_modes.h"
#include "host/devices/models/display/display.h"
#include "host/devices/models/display/display_view.h"
#include "host/devices/models/display/panel_images.h"
#include "host/interpreter/graphics/raster.h"
#include "host/interpreter/graphics/text.h"
#include "tests/support/host/headless_host.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Draws on the simulated display, through BASIC programs or direct calls, and checks the pixels
// that result. Shown applies the colour mode to its own copy of the picture and reads one pixel of
// that, while LitPixels counts the non-black pixels as they were drawn. Panels, zoom, backlight
// and console echo are held in globals that outlive a test's local objects, so a test sets up the
// panel it needs before it draws or measures.
Pixel Shown(int x, int y)
{
    Picture picture = PictureOf(Surface::Display);
    QuantiseImageToMode(picture);
    return picture.At(x, y);
}

int LitPixels()
{
    return std::ranges::count_if(PictureOf(Surface::Display).Pixels(),
                                 [](Pixel pixel) { return pixel != kBlackPixel; });
}

TEST(Display, ThePaletteAndTheCellsColourOnlyWhatIsShown)
{
    test::HeadlessHost host("CorvalisRP2350VGA");
    std::vector<Pixel> seen;
    // Each INPUT calls this once, so the four INPUTs sample the same pixel after each stage of the
    // program.
    host.answer_input = [&] {
        seen.push_back(Shown(16, 36));
        return "";
    };
    // Setting MAP(1) alone leaves the pixel blue, and MAP SET then turns it red. TILE 2, 3 covers
    // the 8 by 12 cell whose corner is (16, 36); its foreground is left out, so green is the
    // background until PIXEL lights the point in white.
    host.Run(R"(MODE 2 : CLS RGB(BLUE) : MAP(1) = RGB(RED) : INPUT a$
        MAP SET : INPUT a$
        MODE 1 : TILE 2, 3, , RGB(GREEN) : INPUT a$
        PIXEL 16, 36 : INPUT a$)");
    EXPECT_EQ(seen, (std::vector<Pixel>{0x0000FF, 0xFF0000, 0x00FF00, 0xFFFFFF}));
}

TEST(Display, TheConsoleScrollsByOneTextRow)
{
    test::HeadlessHost host;
    SetupDisplayPanel("ili9341", "");
    g_ConsoleEcho.on = true;
    // Nineteen line ends bring the cursor to row 19, at y = 19 x 12 = 228, the last row of a
    // 240-pixel screen.
    for (int line = 1; line < 20; ++line)
        EchoConsoleToDisplay(u"", true);
    EchoConsoleToDisplay(u"last", false);
    const Picture row = PictureOf(Surface::Display).Copy({0, 228, 320, 12});
    const int lit = LitPixels();
    // This line end has no row left to go to, so the text moves up from y 228 to 216. An unchanged
    // count of lit pixels shows that nothing was lost or drawn twice.
    EchoConsoleToDisplay(u"", true);
    EXPECT_TRUE(std::ranges::equal(PictureOf(Surface::Display).Copy({0, 216, 320, 12}).Pixels(), row.Pixels()));
    EXPECT_EQ(LitPixels(), lit);
    EXPECT_GT(lit, 0);
}

TEST(Display, ChipSelectListsAreChecked)
{
    EXPECT_EQ(SetPanelCsPins("20M, gp21T"), "");
    EXPECT_EQ(g_PanelImages.touch_panel, 1u);
    EXPECT_EQ(g_PanelImages.mouse_panel, 0u);
    // One pin alone, nine pins and a trailing comma are among the lists refused; a refused list
    // leaves the two panels of the accepted one in place.
    for (const char* list : {"GP20", "GP30, GP31", "020, 21", "1,2,3,4,5,6,7,8,9", "20,"})
        EXPECT_NE(SetPanelCsPins(list), "") << list;
    EXPECT_EQ(g_PanelImages.panels.size(), 2u);
}

TEST(Display, TheWindowShowsPanelsSideBySideAndDimsOnePanel)
{
    SetupDisplayPanel("VIRTUAL_C", "");
    ASSERT_EQ(SetPanelCsPins("GP2, GP3, GP4T, GP5"), "");
    g_DisplayState.Zoom = 2;
    const Picture strip = BuildPanelStrip();
    EXPECT_EQ(g_DisplayState.Zoom, 1); // 4 x (640 + 8) would be too wide
    EXPECT_EQ(strip.Width(), 4 * 328 - 8);
    EXPECT_EQ(strip.Height(), 240 + 18);
    EXPECT_EQ(strip.At(330, 20), kBlackPixel);   // the second panel
    EXPECT_NE(strip.At(324, 100), kBlackPixel); // the gap between two panels
    EXPECT_TRUE(std::ranges::any_of(strip.Copy({328, 0, 320, 18}).Pixels(), [](Pixel p) { return p == 0xC8C8C8; }));

    // The point lies 10 pixels into the third panel, the one marked T, and 5 below its 18-pixel
    // heading, so (666, 23) becomes (10, 5).
    int x = 2 * 328 + 10, y = 18 + 5;
    EXPECT_TRUE(MapDisplayPointToTouchPanel(x, y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 5);
    x = 10, y = 23;
    EXPECT_FALSE(MapDisplayPointToTouchPanel(x, y));

    ASSERT_EQ(SetPanelCsPins(""), "");
    PictureOf(Surface::Display).Fill({0, 0, 1, 1}, 0x808080);
    // Each channel is scaled by the percentage: at 50, 0x80 becomes 0x40.
    for (const auto& [backlight, shown] : {std::pair{100, 0x808080u}, {50, 0x404040u}, {0, 0u}}) {
        g_DisplayState.Backlight = backlight;
        EXPECT_EQ(BuildPanelView().At(0, 0), shown) << backlight;
    }
    g_DisplayState.Backlight = kFullBacklight;
}

TEST(Display, OnlyThePanelWhoseChipSelectIsLowIsDrawn)
{
    test::HeadlessHost host;
    SetupDisplayPanel("ST7789", "");
    ASSERT_EQ(SetPanelCsPins("GP20, GP21T"), "");
    host.Run("SETPIN GP20, DOUT : SETPIN GP21, DOUT : PIN(GP20) = 1 : PIN(GP21) = 0 : CLS RGB(RED)\n"
             "PIN(GP21) = 1 : PIN(GP20) = 0 : CLS RGB(BLUE)\n"
             "PIN(GP20) = 1 : PIN(GP21) = 0 : PIXEL 0, 0, RGB(GREEN)");
    CopyDisplayToActivePanels();
    const std::vector<PanelImages::Panel>& panels = g_PanelImages.panels;
    // Blue was drawn after red, yet the second panel is still red here: a panel keeps its own
    // picture while its select pin is high.
    EXPECT_EQ(panels[0].image.At(5, 5), 0x0000FFu);
    EXPECT_EQ(panels[1].image.At(5, 5), 0xFF0000u);
    EXPECT_EQ(panels[1].image.At(0, 0), 0x00FF00u);
    EXPECT_EQ(panels[0].image.At(0, 0), 0x0000FFu);
}

TEST(Raster, FarLinesDrawTheSamePixelsAsNearOnes)
{
    for (const int width : {1, -1, 0, 3, -4}) {
        SetupDisplayPanel("N5110", "");
        // Both lines leave the same point with the slope 4/3, so they cross the panel on the same
        // path; the far end at 8e11 does not fit a 32-bit integer.
        DrawWideLine(-300, -400, 600, 800, width, kWhitePixel);
        const int near = LitPixels();
        SetupDisplayPanel("N5110", "");
        DrawWideLine(-300, -400, 6e11, 8e11, width, kWhitePixel);
        EXPECT_EQ(LitPixels(), near) << width;
        EXPECT_GT(near, 40);
    }
}

TEST(Raster, PolygonsLeaveOutTheirLastRowAndFollowThePattern)
{
    SetupDisplayPanel("N5110", "");
    const common::Vertex triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    FillPolygon(triangle, kWhitePixel, 1);
    EXPECT_EQ(Shown(0, 0), kBlackPixel);
    EXPECT_EQ(Shown(1, 0), kWhitePixel);
    FillPolygon(triangle, kWhitePixel, 9);
    // Row y holds 11 - y pixels for y from 0 to 9; the single pixel of row 10 is the one left out.
    // This fill covers the patterned one, so nothing needs clearing in between.
    EXPECT_EQ(LitPixels(), 11 + 10 + 9 + 8 + 7 + 6 + 5 + 4 + 3 + 2);
}

} // namespace
} // namespace host
