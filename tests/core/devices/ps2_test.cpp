// The PS/2 keyboard and mouse as the host plays them into the board, and the pointer cursor that the mouse moves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"

#include <chrono>
#include <string>
#include <thread>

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
        core.Await([] { return QLN(qln_ps2_active)(kMouse) == 2; }, "the mouse to report");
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

TEST_F(Ps2Mouse, TheCommandChecksItsChannelAndItsOwner)
{
    EXPECT_THAT(core.Type("MOUSE OPEN 1, GP4, GP5"), HasSubstr("1 is invalid (valid is 2 to 2)"));
    EXPECT_THAT(core.Type("MOUSE OPEN 2, GP4, GP5"), HasSubstr("OPTION MOUSE declared with different pins"));
    EXPECT_THAT(core.Type("MOUSE CLOSE 2"), HasSubstr("Option MOUSE set - close invalid"));
    EXPECT_THAT(core.Type("PRINT DEVICE(MOUSE 2, Q)"), HasSubstr("Invalid syntax"));
}

// A program's own mouse is closed by the next RUN.
TEST(Ps2MouseOfAProgram, OpensOnItsPinsAndClosesAgain)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    EXPECT_THAT(core.Type("MOUSE CLOSE 2"), HasSubstr("Not open"));
    EXPECT_EQ(core.Run("MOUSE OPEN 2, GP4, GP5 : PRINT DEVICE(MOUSE 2, T); : MOUSE CLOSE 2 : MOUSE OPEN 2, GP4, GP5"),
              " 3\n");
    EXPECT_EQ(QLN(qln_ps2_active)(kMouse), 2);
    EXPECT_EQ(core.Run("PRINT DEVICE(MOUSE 2, T)"), " 0\n");
    EXPECT_EQ(QLN(qln_ps2_active)(kMouse), 0);
}

} // namespace
} // namespace test
