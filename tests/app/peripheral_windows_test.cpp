// The windows of the camera, the LED strings and the game controllers, as the user sees and drives them.
#include "host/devices/models/peripherals/camera.h"
#include "host/devices/models/peripherals/game_controllers.h"
#include "host/devices/models/peripherals/led_strings.h"
#include "tests/app/support/app_test.h"

namespace {

namespace robot = ui::robot;
using testing::IsEmpty;
using ui::Command;

using PeripheralWindows = test::AppTest;

constexpr ui::Window kLedWindow{ui::HostWindowId::Ws2812};
// The LED tests read pixels from this canvas, in the canvas's own coordinates.
constexpr ui::Canvas kLeds{kLedWindow, 80};
constexpr ui::Window kCameraWindow{ui::HostWindowId::Camera};
constexpr ui::Canvas kCameraView{kCameraWindow, 404};
constexpr ui::CheckBox kPictureOption{kCameraWindow, 406};
constexpr ui::Button kChoosePicture{kCameraWindow, 407};
constexpr ui::Label kCameraStatus{kCameraWindow, 409};
constexpr ui::Window kWiiWindow{ui::HostWindowId::Wii};
// Tests reach the other sliders and buttons by adding an offset to the first one. The numbers
// leave room for six sliders, 349 to 354, before the buttons begin at 355, so the slider at + 5 is
// the last. The gamepad window is laid out in the same way, with sliders from 497 and buttons from
// 503.
constexpr ui::Slider kFirstWiiSlider{kWiiWindow, 349};
constexpr ui::CheckBox kFirstWiiButton{kWiiWindow, 355};
constexpr ui::CheckBox kNunchuckOption{kWiiWindow, 371};
constexpr ui::Window kGamepadWindow{ui::HostWindowId::UsbGamepad};
constexpr ui::Combo kChannelChoice{kGamepadWindow, 445};
constexpr ui::Label kButtonsText{kGamepadWindow, 447};
constexpr ui::CheckBox kPluggedIn{kGamepadWindow, 448};
constexpr ui::Slider kFirstGamepadSlider{kGamepadWindow, 497};
constexpr ui::CheckBox kFirstGamepadButton{kGamepadWindow, 503};

constexpr ui::Colour kDarkLed{60, 60, 66};

// Every module ticked, so that the menus offer every window.
std::string WithAllModules(std::string_view board)
{
    // The text ends with a line end, so a caller can append further sections to it. The board is
    // turned into a std::string first because a string literal and a string_view cannot be joined
    // with +.
    return "[Main]\nHardware = " + std::string(board) + "\n[Options]\nModulesTicked=11111111111111111\n";
}

TEST_F(PeripheralWindows, SeventeenLedsFillTwoRowsAndAnLedThatIsOffIsDrawnDark)
{
    // The settings must be on disk before Start, which reads them.
    WriteSettings(WithAllModules("CorvalisRP2350"));
    Start();
    Choose(Command::ViewWs2812);
    ASSERT_TRUE(kLedWindow.IsShown());
    // With no LED string yet the window is 600 wide; the string below narrows it to 504.
    EXPECT_EQ(kLedWindow.ContentSize().width, 600);

    // c%(16) is the seventeenth element. Only the first and the last get a colour, so the fifteen
    // between them stay 0, which is an LED that is off.
    RunOnHost("SETPIN GP2, DOUT : DIM c%(16) : c%(0) = &HFF0000 : c%(16) = &H00FF00 : WS2812 B, GP2, 17, c%()");
    // One string of two rows, sixteen LEDs wide.
    ASSERT_TRUE(RunUntil([] { return kLedWindow.ContentSize().height == 24 + 2 * 30 + 40; }));
    EXPECT_EQ(kLedWindow.ContentSize().width, 16 * 30 + 24);
    EXPECT_THAT(robot::FindClippedGadgets(kLedWindow), IsEmpty());
    // Pictures are saved only when the variable is set. Inside this if, the name folder is the
    // variable's value and hides the fixture's folder of the same name.
    if (const char* folder = std::getenv("QUILLON_SCREENSHOTS"))
        SaveScreenshot(kLedWindow, std::filesystem::path(folder) / "ws2812_leds.png");
    // The canvas starts 28 down; the first row of LEDs is 4 + 24 below its top, the second 30 further.
    EXPECT_EQ(PixelAt(kLeds, {12 + 15, 28 + 15}), ui::Colour::FromRgb(0xFF0000));
    // A cell is 30 by 30 and the added 15 hits its middle, so the second LED is read at (57, 43).
    // The seventeenth wraps to the start of the second row and is read at (27, 73).
    EXPECT_EQ(PixelAt(kLeds, {12 + 30 + 15, 28 + 15}), kDarkLed);
    EXPECT_EQ(PixelAt(kLeds, {12 + 15, 28 + 30 + 15}), ui::Colour::FromRgb(0x00FF00));
}

TEST_F(PeripheralWindows, TheCameraBoxFollowsADragAndThePictureViewWantsAPicture)
{
    WriteSettings(WithAllModules("CorvalisRP2350"));
    Start();
    Choose(Command::WindowCamera);
    ASSERT_TRUE(kCameraWindow.IsShown());
    EXPECT_THAT(robot::FindClippedGadgets(kCameraWindow), IsEmpty());
    if (const char* folder = std::getenv("QUILLON_SCREENSHOTS"))
        SaveScreenshot(kCameraWindow, std::filesystem::path(folder) / "camera.png");
    EXPECT_EQ(kCameraStatus.Text(), "Camera closed (CAMERA OPEN starts it). Drag the red box to make movement.");

    // The drag ends on the last pixel of a 320 by 240 view. The box's position is not kept in
    // pixels: that corner gives 1 on both axes.
    Drag(kCameraView, {100, 100}, {319, 239});
    EXPECT_EQ(host::g_CameraState.box.x, 1);
    EXPECT_EQ(host::g_CameraState.box.y, 1);
    EXPECT_FALSE(host::g_CameraState.box.dragging);

    // With no picture chosen, the click must only explain what is needed and leave the view on the
    // test scene.
    Click(kPictureOption);
    EXPECT_EQ(kCameraStatus.Text(), "No picture yet: click Choose Picture... first.");
    EXPECT_EQ(host::g_CameraState.view, host::CameraView::TestScene);

    // RunOnHost returns what the program printed, so the empty string also shows that no error was
    // reported. The status line may follow later, hence the wait.
    EXPECT_EQ(RunOnHost("CAMERA OPEN GP0, GP1, GP2, GP3, GP4, GP5, QVGA : CAMERA TEST 2"), "");
    EXPECT_TRUE(RunUntil([] {
        return kCameraStatus.Text() ==
               "OV7670 open, 320 x 240, colour bars (CAMERA TEST 2). Drag the red box to make movement.";
    }));
}

TEST_F(PeripheralWindows, AChosenPictureIsWhatTheCameraSeesWithTheBoxOnTop)
{
    WriteSettings(WithAllModules("CorvalisRP2350"));
    Start();
    Choose(Command::WindowCamera);
    const std::vector<uint32_t> blue(64 * 48, 0x0000FF);
    test::PutFile(folder / "blue.png", ui::EncodePicture({blue, {64, 48}}, "PNG"));
    // The name says PNG but the bytes do not, so the refusal has to come from reading the
    // contents.
    test::PutFile(folder / "notes.png", "not a picture");

    // Answers are queued before the click that opens the dialog. Choosing a picture also ticks the
    // picture option, with no click on it.
    Answer((folder / "blue.png").string());
    Click(kChoosePicture);
    EXPECT_TRUE(kPictureOption.IsTicked());
    // Column 319 lies far outside the 64 columns of the picture, so blue there shows that the
    // picture is stretched over the whole view.
    ASSERT_TRUE(RunUntil([] { return PixelAt(kCameraView, {319, 0}) == ui::Colour::FromRgb(0x0000FF); }));

    // Two dialogs follow one click: the first answer names the file, the second closes the message
    // that refuses it.
    Answer((folder / "notes.png").string());
    Answer("OK");
    Click(kChoosePicture);
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().title, "Camera");
    EXPECT_EQ(dialogs.back().text, "Quillon cannot read that picture (use JPG, PNG or BMP).");
    // The picture that was there stays.
    EXPECT_EQ(host::g_CameraState.picture_path, (folder / "blue.png").string());
    EXPECT_TRUE(kPictureOption.IsTicked());
}

TEST_F(PeripheralWindows, CameraChangeSeesTheBoxThatTheUserDrags)
{
    WriteSettings(WithAllModules("CorvalisRP2350"));
    Start();
    Choose(Command::WindowCamera);
    // StartOnHost leaves the program running while the test drags the box. The loop also ends once
    // TIMER passes 20000, so a movement that is never seen prints "moved 0" and fails the test
    // instead of hanging it.
    StartOnHost("CAMERA OPEN GP0, GP1, GP2, GP3, GP4, GP5\nDIM f%(2399)\n"
                "CAMERA CHANGE f%(), a! : CAMERA CHANGE f%(), b! : PRINT \"still\"; a!; b!\n"
                "DO : CAMERA CHANGE f%(), c! : LOOP UNTIL c! > 0 OR TIMER > 20000\nPRINT \"moved\"; c! > 0\n");
    // The drag has to wait for this line; an earlier one could disturb the two comparisons that
    // must give 0.
    ASSERT_TRUE(RunUntilConsoleShows("still")) << Console();
    EXPECT_THAT(Console(), testing::HasSubstr("still 0 0\n"));
    Drag(kCameraView, {100, 160}, {250, 60});
    ASSERT_TRUE(RunUntilConsoleShows("moved")) << Console();
    EXPECT_THAT(Console(), testing::HasSubstr("moved 1\n"));
}

TEST_F(PeripheralWindows, TheWiiWindowFollowsTheControllerKindAndItsButtons)
{
    WriteSettings(WithAllModules("CorvalisRP2350"));
    Start();
    Choose(Command::WindowWii);
    ASSERT_TRUE(kWiiWindow.IsShown());
    EXPECT_THAT(robot::FindClippedGadgets(kWiiWindow), IsEmpty());
    if (const char* folder = std::getenv("QUILLON_SCREENSHOTS"))
        SaveScreenshot(kWiiWindow, std::filesystem::path(folder) / "wii_controller.png");
    Click(kFirstWiiButton + 12); // A
    EXPECT_EQ(host::g_WiiState.buttons, 1u << 12);

    // Changing the kind starts afresh: the button held above is released, the values take their
    // resting figures, and the gadgets that a Nunchuck has no use for are disabled.
    Click(kNunchuckOption);
    EXPECT_EQ(host::g_WiiState.kind, host::WiiKind::Nunchuck);
    EXPECT_EQ(host::g_WiiState.buttons, 0u);
    EXPECT_EQ(host::g_WiiState.values[4], 712);
    EXPECT_EQ((kFirstWiiButton + 0).Text(), "C");
    EXPECT_FALSE((kFirstWiiButton + 2).IsEnabled());
    EXPECT_FALSE((kFirstWiiSlider + 5).IsEnabled());
    Slide(kFirstWiiSlider, 30);
    EXPECT_EQ(host::g_WiiState.values[0], 30);
}

TEST_F(PeripheralWindows, TheGamepadWindowUnplugsAPadAndTheKeysPressTheFirst)
{
    ChooseBoardAtStart("CorvalisRP2350USB");
    WriteSettings(WithAllModules("CorvalisRP2350"));
    Start();
    Choose(Command::WindowUsbGamepad);
    ASSERT_TRUE(kGamepadWindow.IsShown());
    EXPECT_THAT(robot::FindClippedGadgets(kGamepadWindow), IsEmpty());
    if (const char* folder = std::getenv("QUILLON_SCREENSHOTS"))
        SaveScreenshot(kGamepadWindow, std::filesystem::path(folder) / "usb_gamepad.png");
    // The box at offset 13 sets bit 13, and 1 << 13 is the 8192 shown.
    Click(kFirstGamepadButton + 13); // A
    EXPECT_EQ(kButtonsText.Text(), "B = 8192");
    Click(kPluggedIn);
    // The array is indexed by channel number, so the first pad is entry 3. Unplugging clears what
    // programs read but leaves the tick in the window.
    EXPECT_EQ(host::g_GamepadState.channels[3].buttons, 0u);
    EXPECT_TRUE((kFirstGamepadButton + 13).IsTicked());
    EXPECT_FALSE(kFirstGamepadSlider.IsEnabled());
    // The tick outlived the unplugging, so the next click takes it away. Otherwise bit 13 would
    // already be set and the check of the Z key would prove nothing.
    Click(kPluggedIn);

    // Z holds A on channel 3 while channel 4, unplugged, is shown.
    Click(kFirstGamepadButton + 13);
    // The choice counts from 0, so 1 is channel 4.
    Select(kChannelChoice, 1);
    EXPECT_FALSE((kFirstGamepadButton + 13).IsEnabled());
    ui::robot::KeyDown(kGamepadWindow, ui::CharacterKey('Z'));
    EXPECT_TRUE(RunUntil([] { return host::g_GamepadState.channels[3].buttons == 1u << 13; }));
    ui::robot::KeyUp(kGamepadWindow, ui::CharacterKey('Z'));
    EXPECT_TRUE(RunUntil([] { return host::g_GamepadState.channels[3].buttons == 0; }));
}

} // namespace

namespace {

// Runs the same windows against programs on the rp2350 core. SetUp already writes the settings and
// starts Quillon, so these tests begin with the window they need. Without that edition they are
// skipped before anything is started.
class PeripheralWindowsOnCore : public test::AppTest {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_EDITION("rp2350");
        // The camera's registers are on the system I2C bus.
        WriteSettings(WithAllModules("CorvalisRP2350") + "[WiFiSim]\nSysI2cSda = 4\nSysI2cScl = 5\n");
        Start();
    }
};

TEST_F(PeripheralWindowsOnCore, TheCoresLedsFillTheSameRows)
{
    Choose(Command::ViewWs2812);
    // The endless loop keeps the program alive while the test looks at the LEDs, which is why the
    // test stops it with Shift+F5 and waits for the end.
    StartOnCore("SETPIN GP2, DOUT\nDIM c%(16)\nc%(0) = &HFF0000 : c%(16) = &H00FF00\nWS2812 B, GP2, 17, c%()\n"
                "DO : LOOP\n");
    ASSERT_TRUE(RunUntil([] { return kLedWindow.ContentSize().height == 24 + 2 * 30 + 40; })) << Console();
    // The string on GP2 is entry 2.
    EXPECT_EQ(host::g_LedStrings[2].count, 17);
    EXPECT_FALSE(host::g_CameraState.core_camera_on); // a program without CAMERA is given no camera
    EXPECT_EQ(host::g_LedStrings[2].colours[0], 0xFF0000u);
    EXPECT_EQ(host::g_LedStrings[2].colours[16], 0x00FF00u);
    EXPECT_EQ(PixelAt(kLeds, {12 + 15, 28 + 30 + 15}), ui::Colour::FromRgb(0x00FF00));
    Press(ui::kMainWindow, Shift(ui::Key::F5));
    ASSERT_TRUE(RunUntilStopped());
}

TEST_F(PeripheralWindowsOnCore, TheCoresCameraSeesTheBoxMove)
{
    Choose(Command::WindowCamera);
    // The camera state is global, so the box is put back to its default before the program takes
    // its first frames.
    host::g_CameraState.box = {};
    // Only the second comparison, b!, is checked here, while the host test checks both. No size is
    // given to CAMERA OPEN, and the status then says 160 x 120.
    StartOnCore("CAMERA OPEN GP10, GP11, GP12, GP13, GP14, GP16\nDIM f%(2399)\nPAUSE 300\n"
                "CAMERA CHANGE f%(), a! : CAMERA CHANGE f%(), b! : PRINT \"still\"; b!\n"
                "DO : CAMERA CHANGE f%(), c! : LOOP UNTIL c! > 0 OR TIMER > 20000\nPRINT \"moved\"; c! > 0\n");
    ASSERT_TRUE(RunUntilConsoleShows("still")) << Console();
    EXPECT_THAT(Console(), testing::HasSubstr("still 0\n"));
    EXPECT_EQ(kCameraStatus.Text(), "OV7670 open, 160 x 120. Drag the red box to make movement.");
    // The drag uses the coordinates of the view, which reach beyond the 160 by 120 of the open
    // camera.
    Drag(kCameraView, {100, 100}, {300, 200});
    ASSERT_TRUE(RunUntilConsoleShows("moved")) << Console();
    EXPECT_THAT(Console(), testing::HasSubstr("moved 1"));
}

TEST_F(PeripheralWindowsOnCore, TheCoresNunchuckIsTheWindowsOne)
{
    Choose(Command::WindowWii);
    // AZ reads the resting 712 that the host test finds in values[4], and JX follows the first
    // slider. Opening the Nunchuck in the program also switches the window's kind, with no click.
    StartOnCore("WII NUNCHUCK OPEN\nPAUSE 300\nPRINT \"rest\"; DEVICE(NUNCHUCK AZ)\n"
                "DO : LOOP UNTIL DEVICE(NUNCHUCK JX) = 200 OR TIMER > 20000\nPRINT \"moved\"; DEVICE(NUNCHUCK JX)\n");
    ASSERT_TRUE(RunUntilConsoleShows("rest")) << Console();
    EXPECT_EQ(host::g_WiiState.kind, host::WiiKind::Nunchuck);
    EXPECT_THAT(Console(), testing::HasSubstr("rest 712\n"));
    Slide(kFirstWiiSlider, 200);
    ASSERT_TRUE(RunUntilConsoleShows("moved")) << Console();
    EXPECT_THAT(Console(), testing::HasSubstr("moved 200\n"));
}

} // namespace
