// FRAME's text screen as the Display window and the console show it, FRAME INPUT and MSGBOX with keys and touches
// fed while they wait, and what the user may do meanwhile.

#include "host/devices/models/board_options.h"
#include "host/devices/models/display/display.h"
#include "host/devices/models/display/pointer.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/run/command_box.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/graphics/frames/frame_state.h"
#include "tests/support/host/headless_host.h"

#include <gmock/gmock.h>

namespace host {
namespace {

// The output after the frame's mirrored rows.
std::string Results(const test::HeadlessHost& host)
{
    std::string output;
    for (size_t row = g_Frame.rows > 0 ? g_Frame.rows : 24; row < host.console.size(); ++row)
        output += host.console[row] + "\n";
    return output;
}

int Count(const Picture& picture, const Area& area, Pixel colour)
{
    int count = 0;
    for (int64_t y = area.y; y < area.Bottom(); ++y) {
        for (int64_t x = area.x; x < area.Right(); ++x)
            count += picture.At(x, y) == colour;
    }
    return count;
}

bool WaitsForFrameInput(const test::HeadlessHost& host)
{
    return host.status.starts_with("FRAME INPUT");
}

// Types the keys once the program waits in FRAME INPUT, each time it waits.
void TypeWhenAsked(test::HeadlessHost& host, std::vector<std::u16string> entries)
{
    host.on_events = [&host, entries = std::move(entries), next = size_t{0}]() mutable {
        if (WaitsForFrameInput(host) && g_KeyBuffer.empty() && next < entries.size()) {
            g_KeyBuffer += entries[next++];
            host.status.clear();
        }
    };
}

TEST(FrameInput, TypingPastTheEndWrapsAndScrollsInsideTheBorder)
{
    test::HeadlessHost host;
    TypeWhenAsked(host, {u"abcdefghijk\r", u"$1F\r", u"12abc\r", u"\r"});
    const std::string output = host.Run(R"(FRAME CREATE
        FRAME BOX 0, 0, 6, 3
        FRAME INPUT 1, a$, "Name:"
        FRAME INPUT 1, n%
        FRAME INPUT 1, m%
        FRAME INPUT 1, x
        PRINT a$; n%; m%; x; FRAME(PX 1); FRAME(PY 1)
        FOR y = 0 TO 3
          FOR c = 0 TO 6
            k = FRAME(CELL c, y) AND 255
            IF k > 127 THEN k = 43
            IF k <= 32 THEN k = 46
            PRINT CHR$(k);
          NEXT
          PRINT
        NEXT)");
    // The prompt fills the first row, so the first key goes to the start of the next; every row that the keys
    // overflow scrolls the panel up, and the box's lines stay as they were.
    EXPECT_EQ(Results(host), "abcdefghijk 31 12 0 0 4\n+++++++\n+$1F..+\n+12abc+\n+++++++\n") << output;
}

TEST(FrameInput, TheEditedLineKeepsItsLimitAndItsBackspace)
{
    test::HeadlessHost host;
    TypeWhenAsked(host, {u"\b" + std::u16string(300, u'x') + u"\b\by\r"});
    host.Run(R"(FRAME CREATE
        FRAME PANEL 1, 0, 0, 10, 2
        FRAME INPUT 1, a$
        PRINT LEN(a$); RIGHT$(a$, 2))");
    EXPECT_EQ(Results(host), " 254xy\n");
}

TEST(FrameInput, WhatTheCommandBoxTakesAwayEndsTheInput)
{
    const std::pair<std::string_view, std::string_view> kCases[] = {
        {"FRAME CLEAR", "Panel not active"},
        {"FRAME DESTROY 9", "Panel not active"},
        {"FRAME CLOSE", "Panel not active"},
        {"ERASE a$", "The variable no longer exists"},
    };
    for (const auto& [command, message] : kCases) {
        test::HeadlessHost host;
        host.on_events = [&host, command] {
            if (WaitsForFrameInput(host) && g_KeyBuffer.empty()) {
                host.status.clear();
                RunConsoleCommand(command);
                g_KeyBuffer += u"typed\r";
            }
        };
        host.Run(R"(a$ = "before"
            FRAME CREATE
            FRAME OVERLAY 9, 10, 5
            FRAME SHOW 9, 1, 1
            FRAME INPUT 9, a$
            PRINT "after")");
        EXPECT_THAT(host.status, testing::HasSubstr(message)) << command;
        EXPECT_THAT(host.Output(), testing::Not(testing::HasSubstr("after"))) << command;
    }
}

TEST(FrameInput, StoppingWhileItWaitsKeepsTheVariable)
{
    test::HeadlessHost host;
    host.on_events = [&host] {
        if (WaitsForFrameInput(host))
            EndRunIfActive("Stopped by the user");
    };
    host.Run("a$ = \"kept\" : FRAME CREATE : FRAME PANEL 1, 0, 0, 5, 1 : FRAME INPUT 1, a$");
    RunConsoleCommand("PRINT a$");
    EXPECT_EQ(host.console.back(), "kept");
}

TEST(FrameDisplay, CellsAreDrawnOnceAndMirroredIntoTheConsole)
{
    test::HeadlessHost host;
    SetupDisplayPanel("ili9341", "LANDSCAPE");
    host.Run(R"(FRAME CREATE
        FRAME BOX 0, 0, 5, 2, 1, 1, RGB(RED), DOUBLE
        FRAME PRINT 1, "Hi"
        FRAME WRITE
        PRINT FRAME(WIDTH); FRAME(HEIGHT))");
    EXPECT_EQ(Results(host), " 40 20\n");
    EXPECT_THAT(host.console[0], testing::StartsWith("╔════╗ "));
    EXPECT_THAT(host.console[1], testing::StartsWith("║Hi  ║ "));
    const Picture& picture = PictureOf(Surface::Display);
    EXPECT_GT(Count(picture, {0, 0, 8, 12}, 0xFF0000), 0);      // the corner, in the box's colour
    EXPECT_GT(Count(picture, {8, 12, 8, 12}, kWhitePixel), 0);  // the H
    EXPECT_EQ(Count(picture, {48, 0, 8, 12}, kBlackPixel), 96); // beyond the box

    // Nothing changed, so nothing is drawn; the cursor is an inverted cell that goes when it is hidden.
    PictureOf(Surface::Display).Fill({0, 0, 8, 12}, 0x00FF00);
    EXPECT_FALSE(WriteFrameToDisplay());
    EXPECT_EQ(picture.At(0, 0), 0x00FF00u);
    ShowFrameCursor(1, 1);
    EXPECT_EQ(picture.At(8, 12), kWhitePixel);
    HideFrameCursor();
    EXPECT_EQ(picture.At(8, 12), kBlackPixel);
}

class TouchScreen : public testing::Test {
protected:
    TouchScreen()
    {
        SetupDisplayPanel("ili9341", "LANDSCAPE");
        g_BoardOptions.gui_controls = 10;
    }

    // Each step holds the pen at a point, or lifts it, for one wait.
    void Touch(std::vector<std::optional<DisplayPoint>> steps)
    {
        host_.on_events = [steps = std::move(steps), next = size_t{0}]() mutable {
            if (next < steps.size())
                UpdateTouch(steps[next++]);
        };
    }

    test::HeadlessHost host_;
};

TEST_F(TouchScreen, MsgboxAnswersWithTheButtonTouchedAndIgnoresTheRest)
{
    // The box runs from (96, 81) to (224, 159), its buttons from x 112 and 168, 40 wide, from y 123 to 147.
    const DisplayPoint between{160, 130}, above{180, 100}, second{170, 130};
    Touch({between, std::nullopt, above, std::nullopt, second, std::nullopt});
    host_.Run("answer = MSGBOX(\"Save?\", \"Yes\", \"No\") : PRINT answer; PIXEL(150, 100)");
    EXPECT_EQ(host_.Output(), " 2 0\n");
}

TEST_F(TouchScreen, MsgboxTakesATouchFromBeforeOnlyOnceItIsLifted)
{
    const DisplayPoint first{120, 130};
    Touch({first, first, first, std::nullopt, DisplayPoint{170, 130}, std::nullopt});
    host_.Run("PRINT MSGBOX(\"A~B\", \"Yes\", \"No\")");
    EXPECT_EQ(host_.Output(), " 2\n");
}

TEST_F(TouchScreen, MsgboxRefusesWhatItCannotShow)
{
    const std::pair<std::string_view, std::string_view> kCases[] = {
        {"x = MSGBOX(\"m\", \"1\", \"2\", \"3\", \"4\", \"5\")", "Syntax"},
        {"x = MSGBOX(\"m\")", "Argument count"},
    };
    for (const auto& [program, message] : kCases) {
        host_.Run(program);
        EXPECT_THAT(host_.status, testing::HasSubstr(message)) << program;
    }
    g_BoardOptions.gui_controls = 0;
    host_.Run("x = MSGBOX(\"m\", \"OK\")");
    EXPECT_THAT(host_.status, testing::HasSubstr("No memory allocated for GUI controls"));
}

TEST_F(TouchScreen, TouchesCallTheGuiInterruptRoutines)
{
    Touch({std::nullopt, DisplayPoint{5, 5}, DisplayPoint{6, 5}, std::nullopt, std::nullopt});
    host_.Run(R"(GUI INTERRUPT Down, Up
        DO : PAUSE 1 : LOOP UNTIL ups = 1
        PRINT downs; ups
        SUB Down : INC downs : END SUB
        SUB Up : INC ups : END SUB)");
    EXPECT_EQ(host_.Output(), " 1 1\n");
}

} // namespace
} // namespace host
