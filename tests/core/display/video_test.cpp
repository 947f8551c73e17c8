// The video editions' screen as the host sees it: the scan-out renders every colour mode, through the colour maps and
// the tiles, into the frames that the Display window shows.
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"

#include <string>

namespace test {
namespace {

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

} // namespace
} // namespace test
