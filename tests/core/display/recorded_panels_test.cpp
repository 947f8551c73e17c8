// The panels that the host does not show, judged by the models of tests/recorder/, which rebuild their pictures from
// the bytes on the SPI bus and the words latched on the parallel bus.
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"

#include <vector>

namespace test {
namespace {

struct Picture {
    int width;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels.at(y * width + x); }
};

Picture Recorded(const char* which, int width, int height)
{
    Picture picture{width, std::vector<uint32_t>(width * height)};
    reinterpret_cast<int (*)(uint32_t*)>(CoreDriver::Symbol(which))(picture.pixels.data());
    return picture;
}

class RecordedPanel : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION("rp2350");
        core.emplace("rp2350", CoreOptions{.library = DriverPath("recorder_core.so")});
    }

    std::optional<CoreDriver> core;
};

TEST_F(RecordedPanel, AMonochromePanelGetsTheChangedPages)
{
    core->Configure({"OPTION SYSTEM SPI GP18, GP19, GP16", "OPTION LCDPANEL SSD1306SPI, L, GP15, GP14, GP13"});
    EXPECT_EQ(core->Run("CLS : BOX 10, 10, 20, 10, 1, RGB(WHITE), RGB(WHITE) : PIXEL 127, 63, RGB(WHITE)"), "");
    const Picture shown = Recorded("qln_recorded_mono", 128, 64);
    for (const auto& [x, y, lit] : {std::tuple{10, 10, 1}, {29, 19, 1}, {30, 10, 0}, {9, 10, 0}, {10, 20, 0},
                                    {127, 63, 1}, {126, 63, 0}, {0, 0, 0}})
        EXPECT_EQ(shown.At(x, y) != 0, lit != 0) << x << ", " << y;
}

TEST_F(RecordedPanel, ParallelPanelsAreFilledScrolledAndDoubled)
{
    core->Configure({"OPTION LCDPANEL SSD1963_5, L"});
    EXPECT_EQ(core->Run("CLS RGB(RED) : BOX 100, 100, 50, 50, 1, RGB(GREEN), RGB(GREEN)"), "");
    Picture shown = Recorded("qln_recorded_bus", 800, 480);
    EXPECT_EQ(shown.At(0, 0), 0xFF0000u);
    EXPECT_EQ(shown.At(799, 479), 0xFF0000u);
    EXPECT_EQ(shown.At(100, 100), 0x00FF00u);
    EXPECT_EQ(shown.At(149, 149), 0x00FF00u);
    EXPECT_EQ(shown.At(150, 149), 0xFF0000u);

    // On a sixteen-bit bus the pixels are RGB565 words.
    core->Configure({"OPTION LCDPANEL DISABLE", "OPTION LCDPANEL SSD1963_5_16, L"});

    // The console scrolls in the controller's memory, so that the lower rows of the screen wrap round to its top.
    // The cursor goes home at the end, so that the prompt does not scroll again.
    core->Configure({"OPTION LCDPANEL CONSOLE"});
    EXPECT_EQ(core->Run("CLS : FOR i = 1 TO 50 : PRINT i : NEXT : BOX 0, 300, 10, 160, 1, RGB(GREEN), RGB(GREEN)"
                        " : PRINT @(0, 0);")
                  .find("Error"),
              std::string::npos);
    shown = Recorded("qln_recorded_bus", 800, 480);
    for (int y = 300; y < 460; ++y)
        ASSERT_EQ(shown.At(5, y), 0x00FF00u) << y;
    EXPECT_NE(shown.At(5, 299), 0x00FF00u);
    EXPECT_NE(shown.At(5, 460), 0x00FF00u);

    // Its line buffer comes from the heap, so a program switches the mode on.
    core->Configure({"OPTION LCDPANEL NOCONSOLE"});
    EXPECT_EQ(core->Run("OPTION LCD320 ON : CLS RGB(BLUE) : PRINT KX.HRES; KX.VRES"), " 320 240\n");
    shown = Recorded("qln_recorded_bus", 800, 480);
    EXPECT_EQ(shown.At(80, 0), 0x0000FFu);
    EXPECT_EQ(shown.At(719, 479), 0x0000FFu);
    EXPECT_NE(shown.At(79, 0), 0x0000FFu);
    EXPECT_NE(shown.At(720, 479), 0x0000FFu);
}

} // namespace
} // namespace test
