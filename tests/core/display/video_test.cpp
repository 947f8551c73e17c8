// The video editions' screen as the host sees it: the scan-out renders every colour mode, through the colour maps and
// the tiles, into the frames that the Display window shows.
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"

#include <fstream>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace test {
namespace {

// The last line of what a line printed, where an error message stands after the echo of the line.
std::string LastLine(const std::string& output)
{
    const size_t end = output.size() > 1 ? output.rfind('\n', output.size() - 2) : std::string::npos;
    return end == std::string::npos ? output : output.substr(end + 1);
}

// A frame captured after everything that the program drew.
Frame FreshFrame(CoreDriver& core)
{
    int frames = 0;
    QLN(qln_display_info)(nullptr, nullptr, &frames);
    const int first = frames;
    core.Await([&] {
        QLN(qln_display_info)(nullptr, nullptr, &frames);
        return frames >= first + 2;
    }, "two new frames");
    return core.FetchFrame();
}

// The picture once it shows what `shows` looks for: a buffered panel is sent its changes every 20 ms.
Frame AwaitPicture(CoreDriver& core, const std::function<bool(const Frame&)>& shows)
{
    Frame frame;
    core.Await([&] {
        frame = core.FetchFrame();
        return !frame.pixels.empty() && shows(frame);
    }, "the panel's picture");
    return frame;
}

TEST(HdmiVideo, ShowsTheModesThroughTheColourMaps)
{
    REQUIRE_EDITION("hdmi");
    CoreDriver core("hdmi");
    Frame frame = FreshFrame(core);
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);

    // MODE 2 is 320 x 240, each pixel a 2 x 2 block; a colour change waits for MAP SET.
    EXPECT_EQ(core.Run("MODE 2 : ? KX.HRES; KX.VRES"), " 320 240\n");
    EXPECT_EQ(core.Run("BOX 110, 110, 20, 20, 1, MAP(3), MAP(3) : MAP 3 = RGB(255,0,0)"), "");
    frame = FreshFrame(core);
    EXPECT_EQ(frame.At(230, 230), 0x0052FFu); // RGB555, widened
    EXPECT_EQ(core.Run("MAP SET"), "");
    frame = FreshFrame(core);
    EXPECT_EQ(frame.At(230, 230), 0xFF0000u);
    EXPECT_EQ(frame.At(259, 259), 0xFF0000u);
    EXPECT_EQ(frame.At(219, 219), 0u);

    // A layer shows over the screen except where it holds the transparent colour.
    core.Launch("FRAMEBUFFER LAYER 0 : FRAMEBUFFER WRITE L : BOX 110, 110, 5, 5, 1, MAP(1), MAP(1)\nDO : LOOP");
    frame = FreshFrame(core);
    core.Break();
    EXPECT_EQ(frame.At(220, 220), 0x0000FFu);
    EXPECT_EQ(frame.At(230, 230), 0xFF0000u);

    // TILE recolours exactly one 8-pixel-wide cell of MODE 1.
    EXPECT_EQ(core.Run("MODE 1 : CLS : BOX 0, 240, 640, 240, 1, RGB(WHITE), RGB(WHITE) : TILE 1, 300 \\ KX.INFO(FONTHEIGHT), RGB(255,0,0)"), "");
    frame = FreshFrame(core);
    EXPECT_EQ(frame.At(7, 300), 0xFFFFFFu);
    EXPECT_EQ(frame.At(8, 300), 0xFF0000u);
    EXPECT_EQ(frame.At(15, 300), 0xFF0000u);
    EXPECT_EQ(frame.At(16, 300), 0xFFFFFFu);
}

// MODE 4 needs a 16-bit resolution. Refused, it leaves the console as it was: its tiles keep their colours.
TEST(HdmiVideo, RefusesMode4BeforeChangingAnything)
{
    REQUIRE_EDITION("hdmi");
    CoreDriver core("hdmi");
    EXPECT_EQ(core.Run("MODE 4 : ? KX.HRES; KX.VRES; HEX$(PIXEL(0, 0))"), " 320 2400\n");
    EXPECT_EQ(core.Run("RESOLUTION 1280x720"), "");
    EXPECT_EQ(core.Run("? KX.HRES; KX.VRES; KX.INFO(FONTHEIGHT)"), " 1280 720 24\n");
    EXPECT_EQ(core.Run("MODE 3 : ? KX.HRES; KX.VRES : MODE 2 : ? KX.HRES; KX.VRES"), " 640 360\n 320 180\n");
    EXPECT_EQ(LastLine(core.Run("MODE 1 : TILE 0, 10, RGB(RED), RGB(BLUE), 3 : MODE 4")),
              "Error : Mode not available in this resolution\n");
    const Frame frame = FreshFrame(core);
    ASSERT_EQ(frame.width, 1280);
    EXPECT_EQ(frame.At(0, 240), 0x0000FFu) << "the tile colours survive";
    EXPECT_EQ(frame.At(30, 240), 0x000000u);
}

TEST(HdmiVideo, Statements)
{
    REQUIRE_EDITION("hdmi");
    CoreDriver core("hdmi");
    const struct {
        const char* line;
        const char* output;
    } cases[] = {
        {"RESOLUTION 800x600, 360000", "Error : Invalid syntax\n"},
        {"RESOLUTION 640, 300000", "Error : Invalid speed\n"},
        {"RESOLUTION 800x600", "Error : Needs more memory: use OPTION RESOLUTION\n"},
        {"RESOLUTION 999", "Error : Invalid resolution\n"},
        {"MAP 3 = 0", "Error : Invalid for this screen mode\n"},
        {"MODE 2 : ? HEX$(MAP(7))", "C080\n"},
        {"MODE 5 : ? HEX$(MAP(255))", "E0E0C0\n"},
        {"MODE 2 : MAP 16 = 0", "Error : Mode supports 16 colours (0-15)\n"},
        {"MODE 2 : ? MAP(16)", "Error : Mode has 16 colours - 0 to 15\n"},
        {"MODE 1 : ? MAP(1)", "Error : Invalid for Mode\n"},
        {"MODE 2 : TILE 0, 0, 0", "Error : Invalid for this screen mode\n"},
        {"MODE 1 : TILE 0, 0", "Error : Invalid syntax\n"},
        {"MODE 1 : TILE HEIGHT 12 : TILE 0, 39, 0", ""},
        {"MODE 1 : TILE HEIGHT 12 : TILE 0, 40, 0", "Error : 40 is invalid (valid is 0 to 39)\n"},
        {"MODE 4 : PIXEL 1, 1, RGB(WHITE) : ? HEX$(PIXEL(1, 1))", "F8F8F8\n"},
        // MODE 5 keeps map indexes: PIXEL( ) and a saved picture show them through the live map, while a BLIT
        // buffer keeps the indexes themselves. The pixel lies clear of the console's text.
        {"MODE 5 : MAP RESET : PIXEL 1, 1, RGB(WHITE) : ? HEX$(PIXEL(1, 1))", "F8F8F8\n"},
        {"MODE 5 : PIXEL 300, 200, &H240000 : MAP 32 = &H00FF00 : ? HEX$(PIXEL(300, 200)); : MAP SET : "
         "? \" \" HEX$(PIXEL(300, 200))",
         "200000 F800\n"},
        {"MODE 5 : MAP 32 = &H00FF00 : MAP SET : PIXEL 300, 200, &H240000 : SAVE IMAGE \"seen\" : MAP RESET : "
         "LOAD IMAGE \"seen\" : ? HEX$(PIXEL(300, 200))",
         "F800\n"},
        {"MODE 5 : MAP 32 = &H00FF00 : MAP SET : PIXEL 300, 200, &H240000 : BLIT READ 1, 300, 200, 4, 4 : CLS : "
         "BLIT WRITE 1, 300, 200 : BLIT CLOSE 1 : MAP RESET : ? HEX$(PIXEL(300, 200))",
         "200000\n"},
        {"L = GETSCANLINE : ? L >= 0 AND L < 525", " 1\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LastLine(core.Run(c.line)), c.output) << c.line;
}

// MODE 2 stacks a top layer over the layer over the screen, each letting the one below show through its own
// transparent colour; the second frame buffer and the top layer are there only once made.
TEST(HdmiVideo, ShowsTheTopLayerOverTheLayer)
{
    REQUIRE_EDITION("hdmi");
    CoreDriver core("hdmi");
    core.Launch("MODE 2 : BOX 100, 100, 30, 30, 1, MAP(3), MAP(3)\n"
                "FRAMEBUFFER LAYER 0 : FRAMEBUFFER WRITE L : BOX 100, 100, 20, 20, 1, RGB(BLUE), RGB(BLUE)\n"
                "FRAMEBUFFER LAYER TOP 6 : FRAMEBUFFER WRITE T : CLS RGB(GREEN)\n"
                "BOX 100, 100, 10, 10, 1, RGB(RED), RGB(RED)\n"
                "PRINT \"drawn\" : DO : LOOP");
    core.WaitFor("drawn");
    const Frame frame = FreshFrame(core);
    core.Break();
    EXPECT_EQ(frame.At(205, 205), 0xFF0000u) << "the top layer";
    EXPECT_EQ(frame.At(225, 225), 0x0000FFu) << "the layer, through the top layer's transparent colour";
    EXPECT_EQ(frame.At(245, 245), 0x0052FFu) << "the screen, through both";

    const struct {
        const char* line;
        const char* output;
    } cases[] = {
        {"MODE 2 : FRAMEBUFFER WRITE T", "Error : Layer Top not created\n"},
        {"MODE 2 : FRAMEBUFFER WRITE 2", "Error : Frame buffer 2 not created\n"},
        {"MODE 2 : FRAMEBUFFER COPY T, N", "Error : Layer 2 not created\n"},
        {"MODE 2 : FRAMEBUFFER COPY N, 2", "Error : Frame 2 not created\n"},
        {"MODE 2 : FRAMEBUFFER CREATE 2 : FRAMEBUFFER CREATE 2", "Error : Framebuffer 2 already exists\n"},
        {"MODE 2 : FRAMEBUFFER LAYER TOP : FRAMEBUFFER LAYER TOP", "Error : Layer already exists\n"},
        {"MODE 3 : FRAMEBUFFER LAYER TOP", "Error : Invalid for this screen mode\n"},
        {"MODE 5 : FRAMEBUFFER LAYER TOP 256", "Error : 256 is invalid (valid is 0 to 255)\n"},
        {"MODE 2 : FRAMEBUFFER LAYER TOP : FRAMEBUFFER CLOSE T : FRAMEBUFFER WRITE T", "Error : Layer Top not created\n"},
        {"MODE 5 : FRAMEBUFFER CREATE 2 : FRAMEBUFFER WRITE 2 : PIXEL 1, 1, RGB(RED) : FRAMEBUFFER COPY 2, N : "
         "FRAMEBUFFER WRITE N : ? HEX$(PIXEL(1, 1))", "F80000\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LastLine(core.Run(c.line)), c.output) << c.line;
}

// NEW gives the colour mode in force again, cleared; END keeps its screen but closes the buffers drawn into.
TEST(HdmiVideo, NewAndEndKeepTheColourMode)
{
    REQUIRE_EDITION("hdmi");
    CoreDriver core("hdmi");
    EXPECT_EQ(core.Run("MODE 2 : PIXEL 300, 200, RGB(WHITE) : FRAMEBUFFER CREATE : FRAMEBUFFER WRITE F : END"), "");
    EXPECT_EQ(core.Type("? KX.HRES; KX.VRES; HEX$(PIXEL(300, 200))"), " 320 240FFFFFF\n");
    EXPECT_EQ(LastLine(core.Type("FRAMEBUFFER WRITE F")), "Error : Frame buffer not created\n");
    core.Type("NEW");
    EXPECT_EQ(core.Type("? KX.HRES; KX.VRES; PIXEL(300, 200)"), " 320 240 0\n");

    // The file manager works in the configured mode.
    core.Send("FM\r");
    core.WaitFor("FM ready");
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // keys that come during its first drawing are dropped
    core.Send("\033");
    core.WaitForPrompt();
    EXPECT_EQ(core.Type("? KX.HRES; KX.VRES"), " 640 480\n");
}

// The video pins belong to the scan-out from start-up: a program cannot set them and an option cannot take them.
TEST(VideoPins, AreTheScanOutsFromStartUp)
{
    const struct {
        const char* edition;
        const char* line;
        const char* output;
    } cases[] = {
        {"hdmi", "SETPIN GP12, DOUT", "Error : Pin 16/GP12 is reserved on startup\n"},
        {"hdmi", "OPTION SYSTEM I2C GP16, GP17", "Error : Pin 21/GP16 is in use\n"},
        {"hdmi", "? KX.INFO(PIN GP15)", "Boot Reserved : HDMI CLK-\n"},
        {"hdmi", "? KX.INFO(PIN GP20)", "OFF\n"},
        {"vga", "OPTION AUDIO GP16, GP17", "Error : Pin 21/GP16 is in use\n"},
        {"vga", "? KX.INFO(PIN GP18)", "Boot Reserved : VGA BLUE\n"},
    };
    for (const auto& c : cases) {
        if (!IsEditionBuilt(c.edition))
            continue;
        CoreDriver core(c.edition);
        EXPECT_EQ(LastLine(core.Type(c.line)), c.output) << c.edition << ": " << c.line;
    }
}

// The editor needs 64 columns: on a narrower screen it works in the tiled mode, where mark mode only recolours the
// cells of its range, and it leaves the screen in the mode it found.
TEST(HdmiVideo, TheEditorMarksCellsOnTheTiledScreen)
{
    REQUIRE_EDITION("hdmi");
    CoreDriver core("hdmi");
    core.Configure({"OPTION COLOURCODE ON"});
    core.Store("PRINT 1\nPRINT 2\n");
    EXPECT_EQ(core.Type("MODE 2 : ? KX.HRES"), " 320\n");
    core.Send("EDIT\r");
    const auto cell_background = [](const Frame& f, int cell) { return f.At(cell * 8 + 1, 0); };
    AwaitPicture(core, [](const Frame& f) { return f.At(8 * 8 - 1, 0) == 0u && f.width == 640; });
    core.Send("\033OS"); // F4: mark mode
    for (int i = 0; i < 3; ++i)
        core.Send("\033[C");
    const Frame marked = AwaitPicture(core, [&](const Frame& f) { return cell_background(f, 2) == 0x0000FFu; });
    EXPECT_EQ(cell_background(marked, 0), 0x0000FFu);
    EXPECT_EQ(cell_background(marked, 3), 0u) << "the range ends before the moving position";
    int lit = 0;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 8; ++x)
            lit += marked.At(x, y) != 0x0000FFu;
    }
    EXPECT_GT(lit, 0) << "the glyph stays";
    core.Send("\033");
    core.Send("\033");
    core.WaitForPrompt();
    EXPECT_EQ(core.Type("? KX.HRES; KX.VRES"), " 320 240\n");
}

// A colour map change shows at MAP SET, without redrawing; the RP2040 boards have two modes, the RP2350 ones three.
TEST(VgaVideo, ShowsTheModesThroughTheColourMap)
{
    REQUIRE_EDITION("vga");
    CoreDriver core("vga");
    Frame frame = FreshFrame(core);
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    EXPECT_EQ(core.Run("MODE 2 : CLS : PIXEL 100, 150, RGB(255, 0, 255)"), "");
    frame = FreshFrame(core);
    for (const auto& [x, y] : {std::pair{200, 300}, {201, 300}, {200, 301}, {201, 301}})
        EXPECT_EQ(frame.At(x, y), 0xFF00FFu);
    EXPECT_EQ(frame.At(202, 300), 0u);
    EXPECT_EQ(core.Run("MAP 9 = RGB(0, 255, 0) : MAP SET"), "");
    frame = FreshFrame(core);
    EXPECT_EQ(frame.At(201, 301), 0x00FF00u);
    EXPECT_EQ(LastLine(core.Run("MODE 3")), "Error : 3 is invalid (valid is 1 to 2)\n");
    EXPECT_EQ(LastLine(core.Run("SETPIN GP16, DOUT")), "Error : Pin 21/GP16 is reserved on startup\n")
        << "the sync pins belong to the scan-out";
    EXPECT_EQ(LastLine(core.Run("MODE 1 : TILE HEIGHT 8")), "Error : 8 is invalid (valid is 12 to 480)\n");
}

// The working map starts as the default colours: MAP SET alone changes nothing, and a single entry set after MAP
// LODESTAR keeps the rest of that palette.
TEST(VgaVideo, TheWorkingMapStartsFull)
{
    REQUIRE_EDITION("vga");
    CoreDriver core("vga");
    EXPECT_EQ(core.Run("MODE 2 : CLS : PIXEL 100, 150, RGB(255, 0, 255) : PIXEL 110, 150, RGB(0, 0, 255) : MAP SET"),
              "");
    Frame frame = FreshFrame(core);
    EXPECT_EQ(frame.At(200, 300), 0xFF00FFu);
    EXPECT_EQ(core.Run("MAP LODESTAR : MAP 9 = RGB(255, 255, 255) : MAP SET"), "");
    frame = FreshFrame(core);
    EXPECT_EQ(frame.At(200, 300), 0xFFFFFFu);
    EXPECT_EQ(frame.At(220, 300), 0x0000FFu) << "LODESTAR's colour 1 is kept";
}

// The widest timing fills whole lines.
TEST(VgaVideo, ScansOut848PixelLines)
{
    REQUIRE_EDITION("vga");
    CoreDriver core("vga");
    core.Configure({"OPTION RESOLUTION 848x480"});
    EXPECT_EQ(core.Run("MODE 2 : CLS : PIXEL KX.HRES - 1, 100, RGB(WHITE) : ? KX.HRES"), " 424\n");
    const Frame frame = FreshFrame(core);
    ASSERT_EQ(frame.width, 848);
    EXPECT_EQ(frame.At(847, 200), 0xFFFFFFu);
    EXPECT_EQ(frame.At(845, 200), 0u);
}

TEST(VgaVideo, Rp2350BoardsHaveMode3)
{
    REQUIRE_EDITION("vgarp2350");
    CoreDriver core("vgarp2350");
    EXPECT_EQ(core.Run("MODE 3 : ? KX.HRES; KX.VRES"), " 640 480\n");
}

// Two bits a channel: what is drawn reads back, and is shown, at one of four levels.
TEST(Rgb222Vga, KeepsTwoBitsOfEachChannel)
{
    CoreDriver core("rp2350");
    core.Configure({"OPTION LCDPANEL VGA222_320, GP16, GP8"});
    EXPECT_EQ(core.Run("? KX.HRES; KX.VRES : PIXEL 4, 100, &H808080 : PIXEL 5, 100, &HFF4000 : "
                       "? HEX$(PIXEL(4, 100)); \" \"; HEX$(PIXEL(5, 100))"),
              " 320 240\nAAAAAA FF5500\n");
    const Frame frame = core.FetchFrame();
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 240);
    EXPECT_EQ(frame.At(4, 100), 0xAAAAAAu);
    for (const uint32_t pixel : frame.pixels) {
        for (const int shift : {0, 8, 16})
            ASSERT_EQ((pixel >> shift & 0xFF) % 85, 0u);
    }
    EXPECT_EQ(LastLine(core.Run("MAP 1 = 0")), "Error : Invalid for this display\n");

    // SAVE IMAGE keeps the screen's own colours: a palette of four levels a channel.
    EXPECT_EQ(core.Run("CLS : FOR x = 0 TO 319 : LINE x, 0, x, 239, 1, RGB(x * 255 \\ 319, 255 - x * 255 \\ 319, x * 7 MOD 256)\n"
                       "NEXT : SAVE IMAGE \"vga.bmp\""),
              "");
    std::ifstream file(core.DriveA() / "vga.bmp", std::ios::binary);
    const std::string bmp((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GT(bmp.size(), 54u);
    const auto field = [&](size_t at, int size) {
        uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<uint8_t>(bmp[at + i]);
        return value;
    };
    EXPECT_EQ(field(18, 4), 320u);
    EXPECT_EQ(field(22, 4), 240u);
    ASSERT_LE(field(28, 2), 8u) << "a palette picture";
    const uint32_t colours = field(46, 4);
    EXPECT_GT(colours, 8u) << "the gradient uses many of the 64 colours";
    for (uint32_t i = 0; i < colours; ++i) {
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_EQ(field(54 + 4 * i + channel, 1) % 85, 0u) << "palette entry " << i;
    }
}

// A buffered panel in portrait scrolls by moving the panel's start row; what was drawn reads back where it now shows,
// and a colour table change shows at MAP SET.
TEST(BufferedPanels, ScrollInPortraitAndMapColours)
{
    CoreDriver core("rp2350");
    core.Configure({"OPTION SYSTEM SPI GP18, GP19, GP16"});
    EXPECT_EQ(LastLine(core.Type("OPTION LCDPANEL ILI9341BUFF, PORTRAIT, GP15, GP14, GP13")),
              "Error : Buffered drivers need a dedicated SPI channel\n");
    core.Configure({"OPTION LCD SPI GP10, GP11, GP12", "OPTION LCDPANEL ILI9341BUFF, PORTRAIT, GP15, GP14, GP13",
                    "OPTION LCDPANEL CONSOLE"});
    EXPECT_EQ(core.Run(R"(CLS
PIXEL 100, 319, RGB(RED)
h = KX.INFO(FONTHEIGHT)
PRINT @(0, 320 - h) "a"
PRINT "b"
FOR y = 0 TO 319 : IF PIXEL(100, y) THEN r = y
NEXT
PRINT KX.HRES; KX.VRES; 319 - r = 2 * h; HEX$(PIXEL(100, r)))"),
              "a\nb\n 240 320 1E00000\n");
    // The panel shows the pixel on the row where PIXEL( ) finds it.
    core.Launch("CLS : PIXEL 100, 319, RGB(RED) : h = KX.INFO(FONTHEIGHT) : PRINT @(0, 320 - h) \"a\" : PRINT \"b\"\n"
                "FOR y = 0 TO 319 : IF PIXEL(100, y) THEN r = y\nNEXT\nDO : LOOP UNTIL INKEY$ <> \"\"\nPRINT r");
    int shown_row = -1;
    AwaitPicture(core, [&](const Frame& f) {
        for (int y = 0; y < f.height; ++y) {
            if (f.At(100, y) == 0xFF0000u)
                shown_row = y;
        }
        return shown_row >= 0;
    });
    core.Send("x");
    EXPECT_EQ(core.WaitForPrompt(), "a\nb\n " + std::to_string(shown_row) + "\n");
    // A picture written partly off the screen keeps its place and its size.
    EXPECT_EQ(core.Run("CLS : BOX 0, 0, 20, 20, 1, RGB(RED), RGB(RED) : BOX 0, 20, 20, 1, 1, 0, 0\n"
                       "BLIT READ 1, 0, 0, 20, 21 : CLS : BLIT WRITE 1, 230, 310 : BLIT WRITE 1, -10, -10\n"
                       "? HEX$(PIXEL(239, 319)) \" \" HEX$(PIXEL(9, 9)) \" \" HEX$(PIXEL(9, 10)) \" \" "
                       "HEX$(PIXEL(0, 309))"),
              "E00000 E00000 0 0\n");
    core.Launch("BOX 100, 0, 20, 320, 1, RGB(WHITE), RGB(WHITE) : MAP 255 = RGB(0, 0, 255) : PRINT \"one\"\n"
                "DO : LOOP UNTIL INKEY$ <> \"\"\nMAP SET : PRINT \"two\"\nDO : LOOP");
    core.WaitFor("one");
    Frame frame = AwaitPicture(core, [](const Frame& f) { return f.At(110, 100) == 0xFFFFFFu; });
    EXPECT_EQ(frame.width, 240);
    EXPECT_EQ(frame.height, 320);
    core.Send("x");
    core.WaitFor("two");
    AwaitPicture(core, [](const Frame& f) { return f.At(110, 100) == 0x0000FFu; });
    core.Break();
}

// The panel shows what it was sent: every 20 ms the changed part while automatic refresh is on, else at REFRESH; a
// buffered SSD1963 panel shows each pixel of its 400 x 240 screen as 2 x 2 of its own.
TEST(BufferedPanels, ThePanelShowsWhatItWasSent)
{
    CoreDriver core("rp2350");
    core.Configure({"OPTION LCDPANEL SSD1963_5_16BUFF, LANDSCAPE"});
    core.Launch("CLS : OPTION AUTOREFRESH OFF : PIXEL 10, 10, RGB(WHITE) : PAUSE 100 : PRINT \"drawn\"\n"
                "DO : LOOP UNTIL INKEY$ <> \"\"\nREFRESH : PRINT \"sent\"\nDO : LOOP");
    core.WaitFor("drawn");
    Frame frame = core.FetchFrame();
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 480);
    EXPECT_EQ(frame.At(20, 20), 0u) << "not sent while automatic refresh is off";
    core.Send("x");
    core.WaitFor("sent");
    frame = AwaitPicture(core, [](const Frame& f) { return f.At(20, 20) != 0; });
    for (const auto& [x, y] : {std::pair{20, 20}, {21, 20}, {20, 21}, {21, 21}})
        EXPECT_EQ(frame.At(x, y), 0xFFFFFFu);
    EXPECT_EQ(frame.At(22, 20), 0u);
    core.Break();
    core.Type("OPTION AUTOREFRESH ON");
    core.Type("PIXEL 30, 30, RGB(WHITE) : PIXEL 40, 40, RGB(96, 0, 0)");
    AwaitPicture(core, [](const Frame& f) { return f.At(60, 60) == 0xFFFFFFu; });
    EXPECT_EQ(core.FetchFrame().At(80, 80), 0x630000u) << "red level 3 sent as 12 of 31 on the 16-bit bus";
}

// A buffered SSD1963 panel draws on 400 x 240 and switches, at the prompt, to the panel's own 800 x 480 and back.
TEST(BufferedPanels, Ssd1963SwitchesBetweenItsTwoSizes)
{
    CoreDriver core("rp2350");
    core.Configure({"OPTION LCDPANEL SSD1963_5_16BUFF, LANDSCAPE"});
    EXPECT_EQ(core.Type("? KX.HRES; KX.VRES"), " 400 240\n");
    EXPECT_EQ(LastLine(core.Type("SETPIN GP15, DOUT")), "Error : Pin 20/GP15 is reserved on startup\n")
        << "the sixteen data lines belong to the panel";
    EXPECT_EQ(LastLine(core.Type("OPTION SYSTEM I2C GP0, GP1")), "Error : Pin 1/GP0 is in use\n");
    EXPECT_EQ(core.Type("MODE 800"), "");
    EXPECT_EQ(core.Type("? KX.HRES; KX.VRES; KX.INFO(LCDPANEL)"), " 800 480SSD1963_5_16\n");
    EXPECT_EQ(core.Type("MODE 400"), "");
    EXPECT_EQ(core.Type("? KX.HRES; KX.VRES"), " 400 240\n");
    EXPECT_EQ(LastLine(core.Run("MODE 800")), "Error : Invalid in a program\n");
}

// The built-in key matrix types as a keyboard does: a row held low reads every key of it as down, each typing once at
// once and again after the repeat delay.
TEST(LocalKeyboard, TypesWhatTheMatrixHolds)
{
    CoreDriver core("rp2350", {.large_package = true});
    std::ofstream(core.DriveA() / "keys.opt") << "#\nLOCAL_KEYBOARD=1\nRepeatStart=600\nRepeatRate=150\n";
    core.Configure({"OPTION DISK LOAD \"keys.opt\""});
    core.Restart();
    QLN(qln_pin_drive)(27, 0); // row 1: q w e r t y u i o p
    std::string typed;
    core.Await([&] { return (typed += core.Read()).find("qwertyuiop") != std::string::npos; }, "the row typed");
    QLN(qln_pin_drive)(27, -1);
}

} // namespace
} // namespace test
