// Frame buffers and layers on SPI panels, as the host sees them: drawing off screen leaves the panel alone until it is
// merged or copied, and the 4-bit rows of an odd-width panel stay in step.
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"

namespace test {
namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0;

void ConfigurePanel(CoreDriver& core, const std::string& panel)
{
    core.Configure({"OPTION SYSTEM SPI GP18, GP19, GP16", "OPTION LCDPANEL " + panel + ", GP15, GP14, GP13"});
}

// The buffers end with the program, so one program draws in steps: "PAUSE" in its text prints the step's number and
// waits for a key, while the test looks at the panel.
class SteppedProgram {
public:
    SteppedProgram(CoreDriver& core, std::string program) : core_(core)
    {
        for (size_t at; (at = program.find("PAUSE")) != std::string::npos;) {
            program.replace(at, 5, "PRINT \"step " + std::to_string(++steps_) + "\" : DO : LOOP UNTIL INKEY$ <> \"\"");
        }
        core_.Launch(program);
    }

    // The output up to the next step, and the panel there.
    Frame NextStep(std::string* output = nullptr)
    {
        if (taken_ > 0)
            core_.Send("x");
        const std::string text = PlainText(core_.WaitFor("step " + std::to_string(++taken_)));
        if (output)
            *output = text;
        return core_.FetchFrame();
    }

    std::string Finish()
    {
        core_.Send("x");
        std::string rest = core_.WaitForPrompt();
        return rest.starts_with('\n') ? rest.substr(1) : rest; // the end of the last step's line
    }

private:
    CoreDriver& core_;
    int steps_ = 0;
    int taken_ = 0;
};

TEST(FrameBuffers, MergeShowsTheLayerOverTheFrameOnlyWhenAsked)
{
    CoreDriver core;
    ConfigurePanel(core, "ILI9341, LANDSCAPE");
    SteppedProgram program(core, R"(CLS RGB(BLUE)
FRAMEBUFFER CREATE : FRAMEBUFFER LAYER
FRAMEBUFFER WRITE F : CLS RGB(RED) : BOX 10, 10, 50, 50, 1, RGB(GREEN), RGB(GREEN)
FRAMEBUFFER WRITE "l" : CLS RGB(WHITE) : BOX 0, 0, 100, 100, 1, 0, 0
PAUSE
FRAMEBUFFER MERGE
PAUSE
FRAMEBUFFER MERGE 15
PAUSE)");
    Frame frame = program.NextStep();
    EXPECT_EQ(frame.At(0, 0), kBlue);
    EXPECT_EQ(frame.At(200, 200), kBlue);

    // Transparent 0: the frame shows through the layer's black square.
    frame = program.NextStep();
    EXPECT_EQ(frame.At(0, 0), kRed);
    EXPECT_EQ(frame.At(20, 20), kGreen);
    EXPECT_EQ(frame.At(200, 200), kWhite);
    EXPECT_EQ(frame.At(319, 239), kWhite);

    // Transparent 15: now the white of the layer lets the frame through.
    frame = program.NextStep();
    EXPECT_EQ(frame.At(20, 20), kBlack);
    EXPECT_EQ(frame.At(200, 200), kRed);
    EXPECT_EQ(program.Finish(), "");
}

TEST(FrameBuffers, CopyReadsThePanelBackAndFillStopsAtItsBorder)
{
    CoreDriver core;
    ConfigurePanel(core, "ILI9341, LANDSCAPE");
    EXPECT_EQ(core.Run(R"(CLS RGB(BLUE) : CIRCLE 160, 120, 40, 1, 1, RGB(RED)
FRAMEBUFFER CREATE : FRAMEBUFFER WRITE F
FRAMEBUFFER COPY N, F
FILL 160, 120, RGB(GREEN), RGB(RED)
FRAMEBUFFER COPY F, N
FRAMEBUFFER WRITE N
PRINT HEX$(PIXEL(160, 120)); " "; HEX$(PIXEL(10, 10)))"),
              "FC00 FC\n");
    const Frame frame = core.FetchFrame();
    EXPECT_EQ(frame.At(160, 120), kGreen);
    EXPECT_EQ(frame.At(160, 80), kRed);
    EXPECT_EQ(frame.At(160, 78), kBlue);
    EXPECT_EQ(frame.At(10, 10), kBlue);

    // And on the panel itself, which reports its own pixels back.
    EXPECT_EQ(core.Run("CIRCLE 60, 60, 20, 1, 1, RGB(RED) : FILL 60, 60, RGB(WHITE), RGB(RED)"), "");
    const Frame filled = core.FetchFrame();
    EXPECT_EQ(filled.At(60, 60), kWhite);
    EXPECT_EQ(filled.At(60, 40), kRed);
    EXPECT_EQ(filled.At(60, 38), kBlue);
}

// The ST7789_135 is 135 pixels wide in portrait: 68 bytes a 4-bit row.
TEST(FrameBuffers, OddWidthRowsStayInStepAndBlitMergeIsClipped)
{
    CoreDriver core;
    ConfigurePanel(core, "ST7789_135, PORTRAIT");
    SteppedProgram program(core, R"(CLS RGB(BLUE)
FRAMEBUFFER CREATE : FRAMEBUFFER LAYER
FRAMEBUFFER WRITE F : CLS RGB(RED) : PIXEL 134, 200, RGB(WHITE)
FRAMEBUFFER WRITE L : CLS 0 : PIXEL 134, 5, RGB(WHITE) : PIXEL 133, 6, RGB(GREEN)
FRAMEBUFFER WRITE N
BLIT MERGE 0, 131, 5, 50, 1000
PAUSE
BLIT MERGE 0, -20, -20, 1000, 1000
PAUSE
FRAMEBUFFER COPY F, N
PAUSE)");
    Frame frame = program.NextStep();
    ASSERT_EQ(frame.width, 135);
    EXPECT_EQ(frame.At(130, 5), kBlue);
    EXPECT_EQ(frame.At(131, 5), kRed);
    EXPECT_EQ(frame.At(134, 5), kWhite);
    EXPECT_EQ(frame.At(133, 6), kGreen);
    EXPECT_EQ(frame.At(134, 239), kRed);
    EXPECT_EQ(frame.At(131, 4), kBlue);

    frame = program.NextStep();
    EXPECT_EQ(frame.At(0, 0), kRed);
    EXPECT_EQ(frame.At(134, 5), kWhite);

    frame = program.NextStep();
    EXPECT_EQ(frame.At(134, 200), kWhite);
    EXPECT_EQ(frame.At(0, 201), kRed);
    EXPECT_EQ(frame.At(133, 200), kRed);
    EXPECT_EQ(program.Finish(), "");
}
// BLIT FRAMEBUFFER to the panel reads only what lies on its source, and writes only what lies on the panel.
TEST(FrameBuffers, BlitFromABufferToThePanelChecksItsSource)
{
    CoreDriver core;
    ConfigurePanel(core, "ST7789_135, PORTRAIT");
    EXPECT_EQ(core.Run(R"(CLS RGB(BLUE) : FRAMEBUFFER CREATE : FRAMEBUFFER WRITE F : CLS RGB(RED)
FRAMEBUFFER WRITE N
BLIT FRAMEBUFFER F, N, 0, 0, 100, 100, 35, 20
BLIT FRAMEBUFFER F, N, 0, 0, 0, 220, 135, 40
ON ERROR SKIP : BLIT FRAMEBUFFER F, N, 100, 0, 0, 0, 50, 10 : PRINT KX.ERRMSG$
ON ERROR SKIP : BLIT FRAMEBUFFER F, N, 0, 230, 0, 0, 10, 20 : PRINT KX.ERRMSG$
ON ERROR SKIP : BLIT FRAMEBUFFER F, N, -1, 0, 0, 0, 10, 10 : PRINT KX.ERRMSG$)"),
              "Number out of bounds\nNumber out of bounds\nNumber out of bounds\n");
    const Frame frame = core.FetchFrame();
    EXPECT_EQ(frame.At(100, 100), kRed);
    EXPECT_EQ(frame.At(134, 119), kRed);
    EXPECT_EQ(frame.At(99, 100), kBlue);
    EXPECT_EQ(frame.At(100, 120), kBlue);
    EXPECT_EQ(frame.At(0, 0), kBlue);
    // The whole-row path, cut at the bottom of the panel.
    EXPECT_EQ(frame.At(0, 219), kBlue);
    EXPECT_EQ(frame.At(0, 220), kRed);
    EXPECT_EQ(frame.At(134, 239), kRed);
}

// The boards without a network hand merges and copies to their second core; the forms that ask for it draw as well,
// and a repeated merge keeps showing what is drawn into the frame buffer until it is stopped.
TEST(FrameBuffers, BackgroundMergesAndCopiesDraw)
{
    CoreDriver core;
    ConfigurePanel(core, "ILI9341, LANDSCAPE");
    SteppedProgram program(core, R"(CLS RGB(BLUE)
FRAMEBUFFER CREATE : FRAMEBUFFER LAYER
FRAMEBUFFER WRITE F : CLS RGB(RED)
FRAMEBUFFER WRITE L : CLS 0 : BOX 0, 0, 10, 10, 1, RGB(WHITE), RGB(WHITE)
FRAMEBUFFER COPY F, N, B
PAUSE
FRAMEBUFFER MERGE 0, B
PAUSE
FRAMEBUFFER MERGE 0, R, 20
FRAMEBUFFER WRITE F : CLS RGB(GREEN) : t = TIMER : DO : LOOP UNTIL TIMER > t + 200
PAUSE)");
    Frame frame = program.NextStep();
    EXPECT_EQ(frame.At(5, 5), kRed);
    frame = program.NextStep();
    EXPECT_EQ(frame.At(5, 5), kWhite);
    EXPECT_EQ(frame.At(100, 100), kRed);
    frame = program.NextStep();
    EXPECT_EQ(frame.At(100, 100), kGreen);
    EXPECT_EQ(frame.At(5, 5), kWhite);
    EXPECT_EQ(program.Finish(), "");
}

} // namespace
} // namespace test
