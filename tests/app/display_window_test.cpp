/*
 * Drives the application through its Display window and checks the picture's size and pixels, the
 * status texts and the settings that Quit returns. Settings or a board are laid down before Start,
 * a menu command opens the window, and gadgets are then found by window and number. Programs draw
 * on the host interpreter in the first tests and on the firmware core in the last. Their drawing
 * appears some turns later, so the tests wait with RunUntil before they read pixels.
 */
#include "tests/app/support/app_test.h"

namespace {

namespace robot = ui::robot;
using testing::HasSubstr;
using testing::IsEmpty;
using ui::Command;

using DisplayWindow = test::AppTest;

constexpr ui::Window kWindow{ui::HostWindowId::Display};
constexpr ui::Combo kPanelList{kWindow, 289};
constexpr ui::Label kStatus{kWindow, 291};
constexpr ui::Image kPicture{kWindow, 292};
constexpr ui::TextField kCsPins{kWindow, 452};
constexpr ui::Button kSetCsPins{kWindow, 453};
constexpr ui::Combo kBacklight{kWindow, 450};

TEST_F(DisplayWindow, ShowsTheProgramsPictureZoomedAndFollowsThePanel)
{
    WriteSettings("[WiFiSim]\nLcdPanel=ILI9341\n[Options]\nModulesTicked=00000000010000000\n");
    Start();
    Choose(Command::WindowDisplay);
    ASSERT_TRUE(kWindow.IsShown());
    EXPECT_THAT(robot::FindClippedGadgets(kWindow), IsEmpty());
    EXPECT_EQ(kStatus.Text(), "ILI9341  320 x 240   shown x2");

    RunOnHost("CLS RGB(BLUE) : BOX 0, 0, 10, 10, 1, RGB(RED), RGB(RED)");
    // At zoom 2 the red panel pixels 0 to 9 cover picture pixels 0 to 19, so 19 is the last red
    // one, and 21 / 2 = 10 is already blue.
    ASSERT_TRUE(RunUntil([] { return PixelAt(kPicture, {19, 19}) == ui::Colour::FromRgb(0xFF0000); }));
    EXPECT_EQ(kPicture.Bounds().width, 640);
    EXPECT_EQ(kPicture.Bounds().height, 480);
    EXPECT_EQ(PixelAt(kPicture, {19, 19}), ui::Colour::FromRgb(0xFF0000));
    EXPECT_EQ(PixelAt(kPicture, {21, 21}), ui::Colour::FromRgb(0x0000FF));

    Select(kPanelList, 0);
    EXPECT_EQ(kStatus.Text(), "No panel: choose one here or use OPTION LCDPANEL");
    EXPECT_FALSE(kPicture.IsShown());
}

TEST_F(DisplayWindow, TakesPanelsOnChipSelectPinsAndRefusesAWrongList)
{
    WriteSettings("[WiFiSim]\nLcdPanel=ST7789\n[Options]\nModulesTicked=00000000010000000\n");
    Start();
    Choose(Command::WindowDisplay);
    Type(kCsPins, "GP20");
    // The answer has to be ready before the click that raises the dialog.
    Answer("OK");
    Click(kSetCsPins);
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().title, "Quillon - Display");
    EXPECT_EQ(dialogs.back().text, "CS pins: give 2 or more (one panel needs none)");

    // This goes on from the GP20 already in the field, which then reads "GP20, gp21T". The T puts
    // the touch on that panel.
    Type(kCsPins, ", gp21T");
    Click(kSetCsPins);
    EXPECT_EQ(Status(), "2 panels on one SPI bus: PIN(CS) = 0 picks a panel, 1 lets it go. The touch is on GP21's "
                        "panel, the USB mouse on GP21's");
    // Two panels of 240 side by side: at zoom 3 they would be too wide, so they are shown at zoom 2.
    EXPECT_TRUE(RunUntil([] { return kPicture.Bounds().width == 2 * 480 + 8; }));
    EXPECT_EQ(kPicture.Bounds().height, 480 + 18);
    EXPECT_EQ(kStatus.Text(), "ST7789  240 x 240   shown x2");
    // The list is kept as it was typed, small letters and T included, though the status says GP21.
    EXPECT_THAT(Quit(), HasSubstr("LcdCsPins = GP20, gp21T"));
}

TEST_F(DisplayWindow, ABacklightPinWaitsForTheNextRun)
{
    WriteSettings("[WiFiSim]\nLcdPanel=ILI9341\n[Options]\nModulesTicked=00000000010000000\n");
    Start();
    Choose(Command::WindowDisplay);
    // Row 0 is (none), which shifts the pins by one: row 14 is GP13.
    Select(kBacklight, 14);
    EXPECT_EQ(Status(), "Display: backlight pin GP13 (the firmware core gets it at the next Run)");
    Select(kBacklight, 0);
    EXPECT_EQ(Status(), "Display: backlight pin (none) (the firmware core gets it at the next Run)");
}

// On a board with a USB host, the Display window is the keyboard of a program on the Quillon interpreter as well.
TEST_F(DisplayWindow, IsTheKeyboardOfAProgramOnTheInterpreter)
{
    ChooseBoardAtStart("CorvalisRP2350USB");
    Start();
    Choose(Command::WindowDisplay);
    StartOnHost("ON PS2 Scan\nPRINT \"ready\"\nDO\n  k$ = INKEY$\n  IF k$ <> \"\" THEN PRINT \"key\"; ASC(k$)\nLOOP\n"
                "SUB Scan\n  PRINT \"scan \"; HEX$(KX.PS2)\nEND SUB\n");
    ASSERT_TRUE(RunUntilConsoleShows("ready"));
    // The key goes to the Display window, and without Shift it gives a small a, ASCII 97. F01C is
    // the PS/2 code for letting go of that key: F0, then its code 1C.
    Press(kWindow, ui::CharacterKey('A'));
    ASSERT_TRUE(RunUntilConsoleShows("key 97"));
    ASSERT_TRUE(RunUntilConsoleShows("scan F01C"));
    Press(ui::kMainWindow, Shift(ui::Key::F5));
}

} // namespace

namespace {

using DisplayOnCore = test::AppTest;

TEST_F(DisplayOnCore, ChoosingNoPanelTakesThePictureAwayAfterACoreRun)
{
    SKIP_WITHOUT_EDITION("rp2350");
    WriteSettings(
        "[Main]\nHardware = CorvalisRP2350\n[WiFiSim]\nLcdPanel=ILI9341\n[Options]\nModulesTicked=00000000010000000\n");
    Start();
    Choose(Command::WindowDisplay);
    StartOnCore("CLS RGB(BLUE) : BOX 0, 0, 10, 10, 1, RGB(RED), RGB(RED)\nDO : PAUSE 20 : LOOP\n");
    ASSERT_TRUE(RunUntil([] {
        return kPicture.IsShown() && PixelAt(kPicture, {30, 30}) == ui::Colour::FromRgb(0x0000FF);
    }));

    Select(kPanelList, 0);
    EXPECT_EQ(kStatus.Text(), "No panel: choose one here or use OPTION LCDPANEL");
    // RunUntil cannot show that something stays away, so fifty turns pass in which a late frame of
    // the running program could bring the picture back.
    for (int turn = 0; turn < 50; ++turn)
        Settle();
    EXPECT_FALSE(kPicture.IsShown());
    EXPECT_EQ(kStatus.Text(), "No panel: choose one here or use OPTION LCDPANEL");
}

} // namespace
