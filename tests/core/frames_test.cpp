// What FRAME sends to the terminal and draws on the display. A terminal emulator judges the whole screen in
// display/frames_by_terminal.py; here the bytes themselves are counted.

#include "tests/support/core_driver.h"

#include <gmock/gmock.h>

namespace test {
namespace {

// The console's bytes between two marks that the program prints.
std::string Between(const std::string& output, std::string_view from, std::string_view to)
{
    const size_t start = output.find(from);
    const size_t end = output.find(to, start);
    if (start == output.npos || end == output.npos)
        throw std::runtime_error("no " + std::string(from) + " ... " + std::string(to) + " in:\n" + output);
    return output.substr(start + from.size(), end - start - from.size());
}

TEST(Frames, AWriteSendsOnlyTheCellsThatChanged)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    core.Launch(R"(FRAME CREATE
FRAME BOX 0, 0, 10, 3
FRAME PRINT 1, "Hello"
FRAME WRITE
PRINT "<1>";
FRAME WRITE
PRINT "<2>";
FRAME 5, 1, "!", RGB(RED)
FRAME WRITE
PRINT "<3>")");
    const std::string output = core.WaitFor("<3>");

    const std::string first = Between(output, "\33[2J\33[H", "<1>");
    EXPECT_EQ(PlainText(first).substr(0, 11), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    EXPECT_NE(PlainText(first).find("\xB3Hello    \xB3"), std::string::npos);

    // Nothing changed: only the colours of the text that follows.
    EXPECT_EQ(Between(output, "<1>", "<2>"), "\33[97m\33[40m");

    // One cell: hide the cursor, go there, its colour, the character; then the text's colours and place again.
    EXPECT_EQ(Between(output, "<2>", "<3>"),
              "\33[?25l\33[2;6H\33[31m\33[40m!\33[97m\33[40m\33[1;1H\33[97m\33[40m");
}

TEST(Frames, TheBreakKeyEndsAnInputAndTheConsoleGoesOn)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    core.Launch("a$ = \"kept\" : FRAME CREATE : FRAME PANEL 1, 0, 0, 5, 1 : FRAME INPUT 1, a$, \">\"");
    core.Send("ab");
    core.WaitFor("b");
    core.Break();
    EXPECT_EQ(core.Type("PRINT a$"), "kept\n");
}

constexpr uint32_t kRgb565Bits = 0xF8FCF8;

TEST(Frames, TheDisplayShowsTheCellsInTheirColours)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    core.Configure({"OPTION SYSTEM SPI GP18, GP19, GP16", "OPTION LCDPANEL ILI9341, LANDSCAPE, GP15, GP14, GP13"});
    EXPECT_THAT(core.Run(R"(FRAME CREATE
FRAME BOX 0, 0, 4, 2, 1, 1, RGB(RED), DOUBLE
FRAME 1, 1, "AB", RGB(YELLOW), RGB(BLUE)
FRAME WRITE
PRINT FRAME(WIDTH); FRAME(HEIGHT))"),
                testing::EndsWith(" 40 20\n"));
    const Frame frame = core.FetchFrame();
    ASSERT_EQ(frame.width, 320);
    const auto count = [&](int left, int top, uint32_t colour) {
        int found = 0;
        for (int y = top; y < top + 12; ++y) {
            for (int x = left; x < left + 8; ++x)
                found += (frame.At(x, y) & kRgb565Bits) == (colour & kRgb565Bits);
        }
        return found;
    };
    EXPECT_GT(count(0, 0, 0xFF0000), 0);  // the corner
    EXPECT_GT(count(8, 12, 0xFFFF00), 0); // the A
    EXPECT_GT(count(8, 12, 0x0000FF), 0); // behind it
    EXPECT_EQ(count(48, 0, 0), 96);       // beyond the box
}

} // namespace
} // namespace test
