// The PS/2 keyboard and mouse as the host plays them into the board, and the pointer cursor that the mouse moves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>

namespace test {
namespace {

using testing::HasSubstr;

constexpr int kKeyboard = 0, kMouse = 1;
constexpr int kLeftButton = 1;

void TypeOnKeyboard(std::string_view text)
{
    QLN(qln_ps2_text)(text.data(), static_cast<int>(text.size()));
}

void Move(int dx, int dy, int buttons = 0, int wheel = 0)
{
    QLN(qln_ps2_mouse)(dx, dy, buttons, wheel);
}

void Hold(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

class Ps2Keyboard : public testing::Test {
protected:
    void Attach(std::string_view option)
    {
        REQUIRE_EDITION("rp2350");
        core.Configure({option});
        core.Await([] { return QLN(qln_ps2_active)(kKeyboard) == 1; }, "the keyboard");
    }
    CoreDriver core;
};

// Text typed on the keyboard reaches the prompt as typed, on layouts whose keys lie elsewhere too; AltGr+Q is "@" on
// the German keyboard.
TEST_F(Ps2Keyboard, TypesOnEveryLayout)
{
    for (const char* layout : {"US", "GR", "FR", "UK"}) {
        Attach(std::string("OPTION KEYBOARD ") + layout);
        TypeOnKeyboard("PRINT \"@zy#~\\[\";33+9\r");
        EXPECT_THAT(core.WaitFor(" 42"), HasSubstr("@zy#~\\[ 42")) << layout;
        core.WaitForPrompt();
    }
}

// The keyboard's acknowledgement of the LED and repeat commands at start-up is no key: with Num Lock off it would be
// Page Down, with it on a "3" that also swallowed the next real one.
TEST_F(Ps2Keyboard, TheAcknowledgementOfItsCommandsTypesNothing)
{
    for (const char* option : {"OPTION KEYBOARD US, 0, 0", "OPTION KEYBOARD US, 0, 1"}) {
        Attach(option);
        Hold(300);
        TypeOnKeyboard("PRINT 3;\"3\"\r");
        EXPECT_THAT(core.WaitFor(" 33"), HasSubstr("PRINT 3;\"3\"")) << option;
        core.WaitForPrompt();
    }
}

// The host's terminal sequences become the keys that send them; an unknown one arrives as its characters.
TEST_F(Ps2Keyboard, TerminalSequencesBecomeTheirKeys)
{
    Attach("OPTION KEYBOARD US");
    core.Launch("DO : k$ = INKEY$ : IF k$ <> \"\" THEN PRINT ASC(k$);\nLOOP UNTIL k$ = \".\"");
    Hold(100);
    TypeOnKeyboard("\x1b[15~\x1b[A\x1b[3~\tA\x1b[99~.");
    EXPECT_EQ(PlainText(core.WaitForPrompt()), " 149 128 127 9 65 27 91 57 57 126 46\n");
}

// KX.PS2 holds the last raw event, releases and extended keys marked as ON PS2 routines see them.
TEST_F(Ps2Keyboard, KeepsTheLastRawCode)
{
    Attach("OPTION KEYBOARD US");
    core.Launch("DO : c = KX.PS2 : IF c <> l THEN PRINT HEX$(c); \" \"; : l = c\nLOOP");
    Hold(100);
    TypeOnKeyboard("a\x1b[A");
    EXPECT_EQ(PlainText(core.WaitFor("E0F075 ")), "1C F01C E075 E0F075 ");
    core.Break();
}

TEST_F(Ps2Keyboard, CtrlCBreaksARunningProgram)
{
    Attach("OPTION KEYBOARD US");
    core.Launch("DO : LOOP");
    Hold(100);
    QLN(qln_ps2_char)(3);
    core.WaitForPrompt();
    EXPECT_EQ(core.Type("PRINT 1"), " 1\n");
}

class Ps2Mouse : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION("rp2350");
        core.Configure({"OPTION SYSTEM SPI GP18, GP19, GP16", "OPTION LCDPANEL ILI9341, LANDSCAPE, GP15, GP14, GP13",
                        "OPTION MOUSE GP2, GP3"});
        AwaitWheelMouse();
    }

    // The firmware sets the mouse up once, at start-up, in an exchange that a loaded PC can stall past the
    // firmware's time limits; the board is then started again, as a user would.
    void AwaitWheelMouse()
    {
        core.SetPatience(std::chrono::seconds(3)); // it takes under a second
        for (int start = 1;; ++start) {
            try {
                core.Await([&] { return QLN(qln_ps2_active)(kMouse) == 2 && Field("T") == " 3\n"; },
                           "the wheel mouse to report");
                break;
            } catch (const std::runtime_error&) {
                if (start == 3)
                    throw;
                core.Restart();
            }
        }
        core.SetPatience(kPatience);
    }

    std::string Field(const char* key) { return core.Type(std::string("PRINT DEVICE(MOUSE 2, ") + key + ")"); }

    // Waits for the packets to arrive: the position is where they lead.
    void AwaitPosition(int x, int y)
    {
        const std::string expected = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
        core.Await([&] { return core.Type("PRINT DEVICE(MOUSE 2, X); DEVICE(MOUSE 2, Y)") == expected; },
                   "the mouse at " + expected);
    }

    CoreDriver core;
};

// The wheel probe at start-up makes it a wheel mouse; it starts in the middle of the display and stays on it.
TEST_F(Ps2Mouse, PacketsMoveItWithinTheDisplay)
{
    EXPECT_EQ(Field("T"), " 3\n");
    AwaitPosition(160, 120);
    Move(10, 5);
    AwaitPosition(170, 125);
    for (int i = 0; i < 4; ++i)
        Move(-300, 300);
    AwaitPosition(0, 239);
    Move(0, 0, 0, -2);
    core.Await([&] { return Field("W") == "-2\n"; }, "the wheel, at " + Field("W"));
    EXPECT_EQ(core.Type("MOUSE SET 2, 10, 20, 0"), "");
    Move(5, -5);
    AwaitPosition(15, 15);
}

TEST_F(Ps2Mouse, TwoQuickLeftPressesAreADoubleClickReadOnce)
{
    for (int press = 0; press < 2; ++press) {
        Move(0, 0, kLeftButton);
        Hold(60);
        Move(0, 0, 0);
        Hold(140);
    }
    core.Await([&] { return Field("D") == " 1\n"; }, "the double click");
    EXPECT_EQ(Field("D"), " 0\n");
    EXPECT_EQ(Field("L"), " 0\n");
}

TEST_F(Ps2Mouse, ALeftPressRunsItsInterruptRoutine)
{
    core.Launch("MOUSE INTERRUPT ENABLE 2, clicked\nDO : LOOP\nSUB clicked\n  PRINT \"clicked at\"; DEVICE(MOUSE 2, L)\n"
                "END SUB\n");
    Hold(100);
    Move(0, 0, kLeftButton);
    EXPECT_THAT(core.WaitFor("clicked at 1"), HasSubstr("clicked at 1"));
    Move(0, 0, 0);
    core.Break();
}

TEST_F(Ps2Mouse, TheCommandChecksItsChannelAndItsOwner)
{
    EXPECT_THAT(core.Type("MOUSE OPEN 1, GP4, GP5"), HasSubstr("1 is invalid (valid is 2 to 2)"));
    EXPECT_THAT(core.Type("MOUSE OPEN 2, GP4, GP5"), HasSubstr("OPTION MOUSE declared with different pins"));
    EXPECT_THAT(core.Type("MOUSE CLOSE 2"), HasSubstr("Option MOUSE set - close invalid"));
    EXPECT_THAT(core.Type("PRINT DEVICE(MOUSE 2, Q)"), HasSubstr("Invalid syntax"));
}

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

// The arrow's tip is its hot point; what it covered comes back when it moves.
TEST_F(Ps2Mouse, ALinkedCursorFollowsAndRestoresThePicture)
{
    core.Configure({"CLS RGB(BLUE) : BOX 150, 110, 40, 40, 0, RGB(RED), RGB(RED)", "GUI CURSOR ON",
                    "GUI CURSOR LINK MOUSE"});
    const auto pixels_are = [&](std::initializer_list<std::tuple<int, int, uint32_t>> expected) {
        const Frame frame = core.FetchFrame();
        for (const auto& [x, y, colour] : expected) {
            if (frame.At(x, y) != colour)
                return false;
        }
        return true;
    };
    core.Await([&] { return pixels_are({{160, 120, kWhite}, {160, 125, kWhite}, {162, 125, kRed}}); }, "the arrow");
    Move(40, 30);
    AwaitPosition(200, 150);
    core.Await([&] { return pixels_are({{160, 120, kRed}, {160, 125, kRed}, {200, 150, kWhite}, {202, 155, kBlue}}); },
               "the arrow moved");
    EXPECT_EQ(core.Type("GUI CURSOR OFF"), "");
    core.Await([&] { return pixels_are({{200, 150, kBlue}}); }, "the arrow gone");
}

TEST_F(Ps2Mouse, CursorsComeFromFilesThatAreChecked)
{
    struct Case {
        const char* file;
        const char* outcome;
    };
    const Case cases[] = {
        {"25, 10, 0, 0\n", "Cursor size out of range (1..24 each axis)"},
        {"3, 3, 3, 0\n", "Cursor hot point outside sprite bounds"},
        {"3; 3\n", "Cursor file header must be width, height, xoffset, yoffset"},
        {"' a comment\n3, 2, 1, 1\n4 4\n 44\n", ""},
    };
    EXPECT_THAT(core.Type("GUI CURSOR ON 2"), HasSubstr("2 is invalid (valid is 0 to 1)"));
    for (const Case& c : cases) {
        std::ofstream(core.DriveA() / "pointer.spr") << c.file;
        const std::string outcome = core.Type("GUI CURSOR LOAD \"pointer\"");
        EXPECT_EQ(outcome.empty(), *c.outcome == 0) << c.file;
        EXPECT_THAT(outcome, HasSubstr(c.outcome)) << c.file;
    }
    core.Configure({"CLS 0", "GUI CURSOR ON 2, 100, 100"});
    // Colour 4 of the sprite palette is red; the spaces are clear.
    const auto drawn = [&] {
        const Frame frame = core.FetchFrame();
        return frame.At(99, 99) == kRed && frame.At(100, 99) == 0 && frame.At(101, 100) == kRed &&
               frame.At(99, 100) == 0;
    };
    core.Await(drawn, "the loaded cursor");
}

// GUI CLICK holds the press for 50 ms, during which an interrupt routine sees it where the click was.
TEST_F(Ps2Mouse, AClickIsSeenByTheInterruptsThatRunMeanwhile)
{
    EXPECT_EQ(core.Run("SETTICK 5, look\n"
                       "GUI CLICK 30, 40\n"
                       "PRINT seen; x; y; CLICK(DOWN)\n"
                       "GUI CLICK DOWN : PRINT CLICK(DOWN); TOUCH(DOWN); : GUI CLICK UP : PRINT CLICK(UP)\n"
                       "SUB look\n"
                       "  IF TOUCH(DOWN) THEN seen = 1 : x = CLICK(X) : y = TOUCH(Y)\n"
                       "END SUB\n"),
              " 1 30 40 0\n 1 1 1\n");
}

// The pointer presses the GUI controls as a finger would: a GUI CLICK, then the mouse's left button.
TEST_F(Ps2Mouse, ThePointerPressesTheControls)
{
    core.Configure({"OPTION GUI CONTROLS 20"}); // which starts the board again, and with it the mouse
    AwaitWheelMouse();
    core.Launch("GUI BUTTON #3, \"Go\", 20, 20, 80, 40\n"
                "GUI INTERRUPT PenDown, PenUp\n"
                "GUI CLICK 50, 40\n"
                "PRINT \"clicked\"\n"
                "DO : LOOP\n"
                "SUB PenDown : PRINT \"down\"; TOUCH(REF); : END SUB\n"
                "SUB PenUp : PRINT \" up\"; TOUCH(LASTREF) : END SUB\n");
    EXPECT_EQ(PlainText(core.WaitFor("clicked")), "down 3 up 3\nclicked");
    // The click left the mouse where it pressed.
    Move(0, 0, kLeftButton);
    EXPECT_EQ(PlainText(core.WaitFor(" 3")), "\ndown 3");
    Move(0, 0, 0);
    EXPECT_EQ(PlainText(core.WaitFor(" 3")), " up 3");
    core.Break();
}

// A program's own mouse is closed by the next RUN.
TEST(Ps2MouseOfAProgram, OpensOnItsPinsAndClosesAgain)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    core.Configure({"OPTION SYSTEM SPI GP18, GP19, GP16", "OPTION LCDPANEL ILI9341, LANDSCAPE, GP15, GP14, GP13"});
    EXPECT_THAT(core.Type("MOUSE CLOSE 2"), HasSubstr("Not open"));
    EXPECT_THAT(core.Type("GUI CURSOR LINK MOUSE"), HasSubstr("No mouse connected"));
    EXPECT_EQ(core.Run("MOUSE OPEN 2, GP4, GP5 : PRINT DEVICE(MOUSE 2, T); : MOUSE CLOSE 2 : MOUSE OPEN 2, GP4, GP5"),
              " 3\n");
    EXPECT_EQ(QLN(qln_ps2_active)(kMouse), 2);
    EXPECT_EQ(core.Run("PRINT DEVICE(MOUSE 2, T)"), " 0\n");
    EXPECT_EQ(QLN(qln_ps2_active)(kMouse), 0);
}

} // namespace
} // namespace test
