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

class GuiControls : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION("rp2350");
        core.Configure({"OPTION SYSTEM SPI GP18, GP19, GP16", "OPTION LCDPANEL ILI9341, LANDSCAPE, GP15, GP14, GP13",
                        "OPTION TOUCH GP12, GP11", "GUI CALIBRATE 0, 100, 100, 1250, 1250", "OPTION GUI CONTROLS 20"});
    }

    // Runs the controls, then answers each "?" typed on the console with the line that `report` prints, and each
    // "!" with the milliseconds that the board's tick has counted, by which the touch processing goes.
    void Launch(const std::string& controls, const std::string& report, const std::string& subs = "")
    {
        core.Launch(controls + "\nSETTICK 5, CountTicks, 4\nPRINT \"ready\"\nDO\n  k$ = INKEY$\n  IF k$ = \"?\" THEN " +
                    report + "\n  IF k$ = \"!\" THEN PRINT ticks\nLOOP\nSUB CountTicks\n  ticks = ticks + 5\nEND SUB\n" +
                    subs);
        core.WaitFor("ready\r\n");
        launched_ = true;
    }

    std::string Ask(std::string_view question = "?")
    {
        core.Send(question);
        std::string line = core.WaitFor("\n");
        return line.substr(0, line.find_last_not_of("\r\n") + 1);
    }

    // Waits until the board's tick has counted at least this long, and the program has run on after it: the count
    // falls short of the tick only when its routine comes late. The touch processing looks at the panel every
    // 50 ms of that tick, which falls behind the PC's clock when the PC is busy, so a pen held as long on the PC's
    // clock could come up before the board had looked.
    void HoldOnBoard(int milliseconds)
    {
        if (!launched_)
            return Hold(milliseconds);
        const int start = std::stoi(Ask("!"));
        while (std::stoi(Ask("!")) - start < milliseconds)
            Hold(10);
    }

    // Long enough for the touch processing to see the pen go down and come up.
    void Tap(int x, int y)
    {
        Pen(x, y, true);
        HoldOnBoard(150);
        Pen(x, y, false);
        HoldOnBoard(150);
    }

    // On a 320 x 240 screen the keys are (240 - 15) / 4 = 56 pixels and 61 apart; a box in the lower left puts the
    // keypad at the top right. Keys count from the bottom left, three to a row.
    void Key(int key) { Tap(170 + 61 * (key % 3), 211 - 61 * (key / 3)); }

    // The digits of a format keypad stand where those of the numeric keypad do; 0 is key 1 and n is key n + 2.
    void Digit(int digit) { Key(digit == 0 ? 1 : digit + 2); }

    CoreDriver core;

private:
    bool launched_ = false;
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
    core.WaitFor("\n"); // the step that the limit refused, which ends the repeat
    Pen(30, 120, false);
    HoldOnBoard(150);
    EXPECT_EQ(Ask(), " 0");

    // A pen that slides off a held arrow still lets go of it: the repeat presses where the pen slid to, on nothing
    // that repeats, and the next press is a tap of its own.
    Pen(200, 120, true);
    core.WaitFor("\n");
    Pen(120, 120, true);
    core.WaitFor("\n"); // the first repeat
    Pen(120, 120, false);
    HoldOnBoard(150);
    Pen(30, 120, true);
    core.WaitFor("\n");
    Pen(30, 120, false);
    Hold(700); // past a first repeat, had either press gone on
    EXPECT_EQ(core.Read(), "");
    EXPECT_EQ(Ask(), " 0");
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
    // The lower arrow row scrolls once, then after 500 ms every 100 ms: held past the first repeat, and short of
    // the eighth.
    Pen(80, 215, true);
    HoldOnBoard(600);
    Pen(80, 215, false);
    HoldOnBoard(150);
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
    Pen(280, 90, true);
    EXPECT_EQ(core.WaitFor("\n"), " 8 50\r\n");
    Pen(280, 90, false);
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

// The panel keeps six bits of each channel, so PIXEL( ) reads a red of 0xFF as FC0000.
TEST_F(GuiControls, StatementsMakeDrawAndCheckControls)
{
    struct Case {
        const char* line;
        const char* output;
    };
    const Case cases[] = {
        {"GUI BUTTON #1, \"\", 10, 10, 50, 30, RGB(WHITE), RGB(RED)", ""},
        {"GUI BUTTON #2, \"\", 100, 10", ""}, // the size and colours of the last
        {"PRINT HEX$(PIXEL(120, 25)); \" \"; HEX$(PIXEL(120, 45))", "FC0000 0\n"},
        {"GUI DISABLE #2 : PRINT HEX$(PIXEL(120, 25))", "700000\n"},
        {"GUI HIDE #2 : PRINT HEX$(PIXEL(120, 25))", "0\n"},
        {"GUI RESTORE #2 : PRINT HEX$(PIXEL(120, 25))", "FC0000\n"},
        {"GUI SETUP 2 : GUI AREA #3, 200, 10 : GUI SETUP 1", ""},
        {"GUI PAGE 2 : PRINT HEX$(PIXEL(120, 25))", "0\n"},
        {"GUI PAGE 1, 2 : PRINT HEX$(PIXEL(120, 25))", "FC0000\n"},
        {"CLS : PRINT HEX$(PIXEL(120, 25)) : GUI SHOW ALL : PRINT HEX$(PIXEL(120, 25))", "0\nFC0000\n"},
        {"GUI BUTTON #1, \"\", 10, 10", "Error : GUI reference number #1 is in use\n"},
        {"GUI BUTTON #21, \"\", 10, 10", "Error : 21 is invalid (valid is 1 to 20)\n"},
        {"GUI BUTTON #4, \"\", 10", "Error : Argument count\n"},
        {"GUI BUTTON #4, \"\", 10, 10, 50, 30, 0, 0, 0", "Error : Argument count\n"},
        {"GUI DELETE #5", "Error : Control #5 does not exist\n"},
        {"CTRLVAL(#5) = 1", "Error : Control #5 does not exist\n"},
        {"GUI FORMATBOX #5, \"\", 10, 10", "Error : Format\n"},
        {"GUI CAPTION #5, \"x\", 10, 10, \"QQ\"", "Error : Justification\n"},
        {"GUI DELETE #1, #2 : PRINT HEX$(PIXEL(20, 25)) : GUI BUTTON #1, \"\", 10, 10", "0\n"},
        {"GUI LED #6, \"on\", 250, 200, 10, RGB(GREEN) : CTRLVAL(#6) = 300 : PRINT CTRLVAL(#6)", " 1\n"},
        {"PAUSE 500 : PRINT CTRLVAL(#6)", " 0\n"},
        {"GUI NUMBERBOX #7, 10, 100 : CTRLVAL(#7) = \"##Enter\" : PRINT CTRLVAL(#7)", " 0\n"},
        {"GUI TEXTBOX #8, 10, 100 : CTRLVAL(#8) = \"##Name\" : PRINT \"[\" + CTRLVAL(#8) + \"]\"", "[]\n"},
        {"GUI SPINBOX #9, 10, 100, 100, 30, 0, 0, 1, -5, 5 : CTRLVAL(#9) = 50 : PRINT CTRLVAL(#9)", " 5\n"},
        {"GUI CAPTION #10, \"one~two\", 100, 100, \"CM\" : PRINT CTRLVAL(#10)", "one~two\n"},
        {"GUI DELETE ALL : GUI BUTTON #1, \"x\", 10, 10 : PRINT \"done\"", "done\n"},
        {"GUI BCOLOUR RGB(BLUE), #1 : PRINT HEX$(PIXEL(20, 16))", "FC\n"},
        // A full gauge fills its whole ring, an empty one none of it; a bar gauge fills upward as far as its value.
        {"GUI GAUGE #11, 250, 60, 40, RGB(WHITE), RGB(BLACK), 0, 100 : CTRLVAL(#11) = 100", ""},
        {"PRINT HEX$(PIXEL(250, 25)); \" \"; HEX$(PIXEL(216, 79))", "FCFCFC FCFCFC\n"},
        {"CTRLVAL(#11) = 0 : PRINT HEX$(PIXEL(250, 25)); \" \"; HEX$(PIXEL(284, 79))", "0 0\n"},
        {"GUI BARGAUGE #12, 280, 120, 20, 100, RGB(GREEN), RGB(BLACK), 0, 100 : CTRLVAL(#12) = 50", ""},
        {"PRINT HEX$(PIXEL(290, 200)); \" \"; HEX$(PIXEL(290, 140))", "FC00 0\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core.Type(c.line), c.output) << c.line;

    core.Configure({"OPTION GUI CONTROLS 0"});
    for (const char* line : {"GUI BUTTON #1, \"\", 10, 10", "PRINT MSGBOX(\"?\", \"OK\")", "GUI PAGE 1"})
        EXPECT_EQ(core.Type(line), "Error : No memory allocated for GUI controls\n") << line;
}

// A frame makes a group of the radios inside it; those outside every frame form a group of their own. The frame lets
// touches through to the controls within it.
TEST_F(GuiControls, TouchesActOnEachKindOfControl)
{
    Launch(
        R"(GUI FRAME #10, "group", 5, 5, 150, 120
GUI RADIO #11, "a", 40, 40, 10
GUI RADIO #12, "b", 40, 80, 10
GUI RADIO #13, "c", 200, 40, 10
GUI RADIO #14, "d", 200, 80, 10
CTRLVAL(#11) = 1 : CTRLVAL(#13) = 1
GUI CHECKBOX #15, "x", 10, 150, 30
GUI SLIDER #16, 100, 150, 200, 30, RGB(WHITE), RGB(BLUE), 0, 100, 10
GUI BUTTON #17, "off", 10, 200, 60, 30
GUI DISABLE #17
GUI SWITCH #18, "on|off", 180, 200, 120, 30)",
        R"(PRINT CTRLVAL(#11); CTRLVAL(#12); CTRLVAL(#13); CTRLVAL(#14); CTRLVAL(#15); CTRLVAL(#16); CTRLVAL(#17); CTRLVAL(#18))");
    EXPECT_EQ(Ask(), " 1 0 1 0 0 0 0 0");
    Tap(40, 80);
    EXPECT_EQ(Ask(), " 0 1 1 0 0 0 0 0");
    Tap(200, 80);
    EXPECT_EQ(Ask(), " 0 1 0 1 0 0 0 0");
    Tap(20, 160);
    Tap(171, 165); // 33 % along the track, from 115 to 285
    Tap(30, 210);
    EXPECT_EQ(Ask(), " 0 1 0 1 1 30 0 0");
    // A switch reacts only on the half that it would move to.
    for (const int x : {200, 200, 270})
        Tap(x, 215);
    EXPECT_EQ(Ask(), " 0 1 0 1 1 30 0 0");
    Tap(200, 215);
    EXPECT_EQ(Ask(), " 0 1 0 1 1 30 0 1");
}

// With a pen-down routine the keyboard waits for its IRETURN. On 320 x 240 its keys are 27 x 38, 29 apart across and
// 40 down, the bottom row from y 202.
TEST_F(GuiControls, ATextBoxOpensItsKeyboardAfterThePenRoutine)
{
    Launch("GUI TEXTBOX #16, 20, 20, 100, 30, RGB(WHITE), RGB(BLUE)\nGUI INTERRUPT Down",
           "PRINT CTRLVAL(#16); \" \"; HEX$(PIXEL(189, 165))", "SUB Down\n  PRINT \"down\"\nEND SUB");
    EXPECT_EQ(Ask(), " 0");
    Pen(60, 35, true);
    EXPECT_EQ(core.WaitFor("\n"), "down\r\n");
    Pen(60, 35, false);
    Hold(150);
    EXPECT_EQ(Ask(), " FC"); // the H key
    Tap(189, 181);           // H
    Tap(218, 141);           // I
    Tap(305, 221);           // Ent
    // On a loaded PC the box may take a little longer than the tap to close.
    core.Await([&] { return Ask() == "HI 0"; }, "the typed text to be taken");
}

// The pen-down routine removes the box whose keyboard it was about to open; the other controls take touches again.
TEST_F(GuiControls, DeletingTheEditedControlClosesItsKeyboard)
{
    Launch("GUI TEXTBOX #16, 20, 20, 100, 30\nGUI BUTTON #1, \"ok\", 200, 20, 60, 30\nGUI INTERRUPT Down",
           "PRINT CTRLVAL(#1)", "SUB Down\n  PRINT TOUCH(REF)\n  IF TOUCH(REF) = 16 THEN GUI DELETE #16\nEND SUB");
    Pen(60, 35, true);
    EXPECT_EQ(core.WaitFor("\n"), " 16\r\n");
    Pen(60, 35, false);
    HoldOnBoard(150);
    Pen(230, 35, true);
    EXPECT_EQ(core.WaitFor("\n"), " 1\r\n");
    Pen(230, 35, false);
}

// The click output sounds for as long as GUI BEEP asks, counted down by the 1 ms tick while the program runs on.
TEST_F(GuiControls, GuiBeepSoundsTheClickPin)
{
    constexpr int kClickGp = 10;
    core.Configure({"OPTION TOUCH DISABLE", "OPTION TOUCH GP12, GP11, GP10", "GUI CALIBRATE 0, 100, 100, 1250, 1250"});
    EXPECT_EQ(QLN(qln_pin_level)(kClickGp), 0);
    core.Launch("GUI BEEP 300\nPAUSE 1500\nPRINT \"end\"");
    core.Await([] { return QLN(qln_pin_level)(kClickGp) == 1; }, "the click");
    core.Await([] { return QLN(qln_pin_level)(kClickGp) == 0; }, "the click to end");
    EXPECT_EQ(core.WaitForPrompt(), "end\n");
}

} // namespace
} // namespace test
