// GUI controls on a 320 x 240 panel with a resistive touch screen, pressed only as the host presses it: buttons and
// their interrupts, spin boxes, keypads, format boxes, lists, gauges and message boxes.
#include <gtest/gtest.h>

#include "firmware/sim/core_api.h"
#include "tests/support/core_driver.h"

#include <chrono>
#include <string>
#include <thread>

namespace test {
namespace {

void Hold(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void Pen(int x, int y, bool down)
{
    QLN(qln_touch)(x, y, down ? 1 : 0);
}

// Long enough for the touch processing, which looks at the panel every 50 ms.
void Tap(int x, int y)
{
    Pen(x, y, true);
    Hold(150);
    Pen(x, y, false);
    Hold(150);
}

class GuiControls : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION("rp2350");
        core.Configure({"OPTION SYSTEM SPI GP18, GP19, GP16", "OPTION LCDPANEL ILI9341, LANDSCAPE, GP15, GP14, GP13",
                        "OPTION TOUCH GP12, GP11", "GUI CALIBRATE 0, 100, 100, 1250, 1250", "OPTION GUI CONTROLS 20"});
    }

    // Runs the controls, then answers each "?" typed on the console with the line that `report` prints.
    void Launch(const std::string& controls, const std::string& report, const std::string& subs = "")
    {
        core.Launch(controls + "\nPRINT \"ready\"\nDO\n  IF INKEY$ = \"?\" THEN " + report + "\nLOOP\n" + subs);
        core.WaitFor("ready\r\n");
    }

    std::string Ask()
    {
        core.Send("?");
        std::string line = core.WaitFor("\n");
        return line.substr(0, line.find_last_not_of("\r\n") + 1);
    }

    CoreDriver core;
};

TEST_F(GuiControls, AButtonRaisesThePenRoutinesWithItsReference)
{
    core.Launch(R"(GUI BUTTON #3, "Go|Going", 20, 20, 80, 40
GUI INTERRUPT PenDown, PenUp
PRINT "ready"
DO : LOOP
SUB PenDown
  PRINT "down"; TOUCH(REF); CTRLVAL(#3)
END SUB
SUB PenUp
  PRINT "up"; TOUCH(LASTREF); CTRLVAL(#3); TOUCH(LASTX); TOUCH(LASTY)
END SUB)");
    core.WaitFor("ready\r\n");
    Pen(50, 40, true);
    EXPECT_EQ(core.WaitFor("\n"), "down 3 1\r\n");
    Pen(50, 40, false);
    EXPECT_EQ(core.WaitFor("\n"), "up 3 0 50 40\r\n");

    // Beside every control: the pen routines still run, but no control is named.
    Pen(200, 200, true);
    EXPECT_EQ(core.WaitFor("\n"), "down 0 0\r\n");
    Pen(200, 200, false);
    EXPECT_EQ(core.WaitFor("\n"), "up 0 0 200 200\r\n");
}

// The arrows sit at the ends: up on the right, down on the left, each as wide as the box is high. Every step is a
// press, so the pen-down routine marks the time of each; the 1 ms tick lags the clock on a busy PC, so only the
// proportions are judged.
TEST_F(GuiControls, AHeldSpinArrowRepeatsAfterHalfASecond)
{
    Launch("GUI SPINBOX #2, 20, 100, 200, 40, RGB(WHITE), RGB(BLUE), 1, 0, 10\nGUI INTERRUPT Stepped\nt = TIMER",
           "PRINT CTRLVAL(#2)", "SUB Stepped\n  PRINT CTRLVAL(#2); TIMER - t\n  t = TIMER\nEND SUB");
    Pen(200, 120, true);
    double gaps[4] = {};
    for (int step = 1; step <= 4; ++step) {
        const std::string line = core.WaitFor("\n");
        EXPECT_EQ(std::stoi(line), step) << line;
        gaps[step - 1] = std::stod(line.substr(line.find(' ', 1)));
    }
    Pen(200, 120, false);
    EXPECT_GE(gaps[1], 450);
    for (const double gap : {gaps[2], gaps[3]}) {
        EXPECT_GE(gap, 90);
        EXPECT_LT(gap * 2.5, gaps[1]);
    }
    Hold(300);
    EXPECT_EQ(Ask(), " 4");

    // Stepping down stops at the limit, and the box is let go.
    Pen(30, 120, true);
    core.WaitFor(" 0 ");
    core.WaitFor("\n");
    Hold(300);
    Pen(30, 120, false);
    Hold(100);
    core.Read(); // the step that the limit refused
    EXPECT_EQ(Ask(), " 0");
}

// On a 320 x 240 screen the keys are (240 - 15) / 4 = 56 pixels and 61 apart; a box in the lower left puts the keypad
// at the top right. Keys count from the bottom left, three to a row.
void Key(int key)
{
    Tap(170 + 61 * (key % 3), 211 - 61 * (key / 3));
}

TEST_F(GuiControls, TheKeypadEntersANumber)
{
    Launch("GUI NUMBERBOX #4, 20, 180, 100, 40", "PRINT CTRLVAL(#4)");
    Tap(70, 200);
    for (const int key : {3, 0, 3, 7, 2}) // 1, Alt, ".", 5, Ent
        Key(key);
    EXPECT_EQ(Ask(), " 1.5");

    // "Can" gives back what the box showed; "." cannot be typed twice.
    Tap(70, 200);
    for (const int key : {9, 0, 3, 0, 3, 0, 1}) // 7, Alt, ".", Alt, "." refused, Alt, Can
        Key(key);
    EXPECT_EQ(Ask(), " 1.5");
}

// The digits of a format keypad stand where those of the numeric keypad do; 0 is key 1 and n is key n + 2.
void Digit(int digit)
{
    Key(digit == 0 ? 1 : digit + 2);
}

TEST_F(GuiControls, ATimeBoxRefusesTheHour24)
{
    Launch("GUI FORMATBOX #5, TIME1, 20, 180, 100, 40\nGUI CAPTION #6, \"after\", 200, 10", "PRINT CTRLVAL(#5)");
    Tap(70, 200);
    for (const int digit : {2, 4, 3, 4, 5}) // the 4 after a 2 is refused; the last digit closes the keypad
        Digit(digit);
    EXPECT_EQ(Ask(), "23:45");

    // A format as long as the text block shows whole and leaves the next control alone.
    core.Break();
    Launch("GUI FORMATBOX #5, \"9x(\" + STRING$(250, \"-\") + \")\", 20, 180, 100, 40\n"
           "GUI CAPTION #6, \"after\", 200, 10",
           "PRINT LEN(CTRLVAL(#5)); \" \"; CTRLVAL(#6)");
    Tap(70, 200);
    Digit(7);
    EXPECT_EQ(Ask(), " 251 after");
}

// 100 items under a box 30 pixels high: the popup has room for six rows below it, four of items between two arrow
// rows, from y 50 to 230.
constexpr const char* kLongList = R"(DIM items$(99) LENGTH 10
FOR i = 0 TO 99 : items$(i) = "Item" + STR$(i) : NEXT
GUI LISTBOX #7, items$(), 20, 20, 150, 30)";

TEST_F(GuiControls, ALongListScrollsByItsArrows)
{
    Launch(kLongList, "PRINT CTRLVAL(#7)");
    EXPECT_EQ(Ask(), " 0");
    Tap(80, 35);
    Pen(80, 215, true); // the lower arrow row: once, then after 500 ms every 100 ms
    Hold(1200);
    Pen(80, 215, false);
    Hold(150);
    Tap(80, 95); // the first row of items
    const int chosen = std::stoi(Ask());
    EXPECT_GE(chosen, 2);
    EXPECT_LE(chosen, 8);
}

// The list keeps no pointer into an array that has gone.
TEST_F(GuiControls, AListWhoseArrayIsErasedBecomesEmpty)
{
    Launch(std::string(kLongList) + "\nERASE items$\nDIM other$(99) LENGTH 10", "PRINT CTRLVAL(#7)");
    EXPECT_EQ(Ask(), "-1");
    Tap(80, 35);
    Tap(80, 95);
    EXPECT_EQ(Ask(), "-1");
}

// A gauge keeps its radius in x2; a touch on it names it and leaves its reading alone.
TEST_F(GuiControls, AGaugeIsHitWithinItsRing)
{
    core.Launch(R"(GUI GAUGE #8, 250, 60, 40, RGB(WHITE), RGB(BLACK), 0, 100
CTRLVAL(#8) = 50
GUI INTERRUPT PenDown
PRINT "ready"
DO : LOOP
SUB PenDown
  PRINT TOUCH(REF); CTRLVAL(#8)
END SUB)");
    core.WaitFor("ready\r\n");
    Tap(280, 90);
    EXPECT_EQ(core.WaitFor("\n"), " 8 50\r\n");
}

// In font 1 the three buttons of "Pick~one" are 24 pixels wide and 16 apart, centred, from y 129 to 153.
TEST_F(GuiControls, AMessageBoxReturnsTheTouchedButton)
{
    core.Launch("GUI BUTTON #1, \"under\", 100, 100, 120, 60\n"
                "PRINT \"ready\"\nPRINT MSGBOX(\"Pick~one\", \"A\", \"B\", \"C\"); CTRLVAL(#1)");
    core.WaitFor("ready\r\n");
    Hold(200);
    Tap(60, 140); // beside the box: nothing, and the button under it is covered
    Tap(160, 141);
    EXPECT_EQ(core.WaitForPrompt(), " 2 0\n");
}

} // namespace
} // namespace test
